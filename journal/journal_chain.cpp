/*
 * Computes and recognises the digests that link journal lines, feeding the previous digest, the
 * separator and the fields to one SHA-256 in that order.
 */
#include "journal/journal_chain.h"

#include <algorithm>
#include <cstdint>

#include "system/sha256.h"

namespace kl720 {

std::string chainAfter(std::string_view previousChain, std::string_view fields) {
    Sha256 hash;
    const auto add = [&hash](std::string_view text) {
        hash.add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    add(previousChain);
    add(";");
    add(fields);
    return hash.hexDigest();
}

bool looksLikeChain(std::string_view text) {
    // Upper-case digits are refused, as digests are compared as text.
    return text.size() == kChainStart.size() && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace kl720

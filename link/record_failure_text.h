#pragma once

#include <string_view>

#include "link/hex_record_reader.h"

namespace kl720 {

// The operator's text for a record the reader could not turn into a frame.
constexpr std::string_view recordFailureText(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Truncated:
            return "Fin de fichier anormale";
        case RecordOutcome::BadCharacter:
            return "Caractère non ASCII";
        case RecordOutcome::TooLong:
            return "Enregistrement trop long";
        case RecordOutcome::UnknownType:
            return "Type d'enregistrement inconnu";
        case RecordOutcome::BadChecksum:
            return "Checksum d'enregistrement incorrecte";
        case RecordOutcome::BadExtendedAddress:
            return "Adresse étendue incorrecte";
        case RecordOutcome::MissingEndOfFile:
            return "Fin de fichier absente";
        case RecordOutcome::DataAfterEnd:
            return "Données après la fin de fichier";
        default:
            return "";
    }
}

// The caption of a monitor file's failure, as the loading of the monitor shows it.
constexpr std::string_view monitorFailureCaption(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Truncated:
            return " Défaut de données en bootstrap 3";
        case RecordOutcome::BadCharacter:
            return "Non ASCII Défaut de données en bootstrap 3";
        default:
            return "Défaut de données en bootstrap 3";
    }
}

}  // namespace kl720

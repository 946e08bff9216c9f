# Debian packages the build, the tests and the demo need; installs those that are missing.
kl720_packages=(
    cmake g++ make pkg-config binutils
    libgtest-dev libgmock-dev libcli11-dev
    qt6-base-dev fonts-liberation
    xvfb xauth
)

install_missing_packages() {
    local missing=()
    local package
    for package in "${kl720_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Shared by the scripts of this folder; source it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

install_packages() {
    local wanted missing=() package
    mapfile -t wanted < <(grep -Ev '^(#|$)' "$root/scripts/packages.txt")
    if ! command -v apt-get >/dev/null; then
        echo "This is not a Debian system. Make sure that the equivalents of these packages are installed:"
        printf '  %s\n' "${wanted[@]}"
        return
    fi
    for package in "${wanted[@]}"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing: ${missing[*]}"
    local as_root=(env DEBIAN_FRONTEND=noninteractive)
    ((EUID == 0)) || as_root=(sudo "${as_root[@]}")
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET]
build() {
    (cd "$root" && cmake --preset "$1" --log-level=WARNING >/dev/null && cmake --build --preset "$1" ${2:+--target "$2"})
}

# Runs a command on an X server of its own. Without -noreset the server would refuse clients for a moment
# each time its last one leaves.
on_virtual_display() {
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24 -noreset" "$@"
}

# Runs a command on the user's display, or on a virtual one where there is none.
with_display() {
    if [[ -n ${DISPLAY:-} ]]; then "$@"; else on_virtual_display "$@"; fi
}

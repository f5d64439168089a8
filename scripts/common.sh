# Shared by the scripts of this folder; source it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages LIST...: installs what is missing of these lists of scripts/packages.txt, through sudo unless
# the user is root.
install_packages() {
    local listed wanted missing=() package
    listed=$(listed_packages "$@")
    mapfile -t wanted <<<"$listed"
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
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "That needs root, and there is no sudo. As root, run:" >&2
            echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo "${as_root[@]}")
    fi
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# listed_packages LIST...: prints the packages of these lists, and fails for a list that does not exist.
listed_packages() {
    awk -v lists="$*" '
        BEGIN { for (i = split(lists, names); i > 0; --i) wanted[names[i]] = 1 }
        /^#/ || NF == 0 { next }
        /^\[/ { list = substr($0, 2, length($0) - 2); found[list] = 1; next }
        list in wanted { print }
        END {
            for (list in wanted)
                if (!(list in found)) { print "scripts/packages.txt has no list " list > "/dev/stderr"; exit 1 }
        }
    ' "$root/scripts/packages.txt"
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

# Read with `.` by the scripts that make a folder from Debian's own source packages. They name what
# the folder is made from in a stamp: a folder that has its stamp is kept as it is, any other is
# made anew. The source packages come through an apt of its own, in a temporary folder: a deb-src
# twin of each Debian deb entry of the machine's apt, with the same options (keys included), its
# own package lists, state and cache. The machine's apt configuration, keyrings and lists are read
# only, and apt checks the signatures as it always does. It works as root and as another user.
set -eu

# The folder, then the text of its stamp; exits if the folder has that stamp already.
made_from() {
    stamp="$1/$2"
    [ ! -e "$stamp" ] || exit 0
    rm -rf "$1"
    mkdir -p "$1"
}

made() { touch "$stamp"; }

# The version of the source package that the machine's own binary package of this name comes from:
# cross builds may have others of the same name installed beside it.
native_source() { dpkg-query -W -f '${source:Version}' "$1:$(dpkg --print-architecture)"; }

# A folder, then source packages as name=version, unpacked into the folder; with -s, a Debian suite
# to take beside the machine's own, on its Debian mirror.
fetch_sources() {
    suites=
    OPTIND=1
    while getopts s: option; do
        case $option in
        s) suites="$suites $OPTARG" ;;
        *) exit 2 ;;
        esac
    done
    shift $((OPTIND - 1))
    apt=$(mktemp -d)
    trap 'rm -rf "$apt"' EXIT
    mkdir -p "$apt/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/src"
    debian_entries | sort -u -k1,2 | while read -r file entry _; do
        copy_entry "$file" "$entry" "" >> "$apt/sources.list.d/debian.${file##*.}"
    done
    [ -n "$(ls "$apt/sources.list.d")" ] ||
        { echo "apt knows no Debian suite: its package lists are missing; as root, run apt-get update." >&2; exit 1; }
    for suite in $suites; do
        debian_entries | awk -v s="$suite" '$3 == s { f = 1 } END { exit !f }' && continue
        debian_entries | awk '$4 == "Debian" { print; exit }' | while read -r file entry _; do
            copy_entry "$file" "$entry" "$suite" >> "$apt/sources.list.d/debian.${file##*.}"
        done
    done
    # As root apt downloads as its own user, _apt, which must be able to write where it downloads.
    [ "$(id -u)" != 0 ] || ! id _apt > /dev/null 2>&1 || chown -R _apt "$apt"
    # Each step's failure said at once: fetch_newest tests the whole, where set -e holds no longer.
    private_apt -qq update || exit 1
    (shift && cd "$apt/src" && private_apt -qq source --download-only "$@" > /dev/null) || exit 1
    mkdir -p "$1"
    for dsc in "$apt"/src/*.dsc; do
        (cd "$1" && dpkg-source --no-check -x "$dsc" > /dev/null) || exit 1
    done
    rm -rf "$apt"
}

# A folder, then a source package, unpacked into the folder from the newest Debian suite on the
# machine's Debian mirror that serves it: a suite that has no such package, or whose files the mirror
# lacks, is passed over.
fetch_newest() {
    for suite in unstable testing stable oldstable; do
        if (fetch_sources -s "$suite" "$1" "$2/$suite"); then
            return 0
        fi
        echo "$2 is not served from $suite here; trying the suite before it." >&2
    done
    echo "No Debian suite here serves the source of $2." >&2
    exit 1
}

private_apt() {
    apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
        -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" "$@"
}

# The machine's Debian suites: the file of each one's source entry, the entry's place there, the suite
# and its label.
debian_entries() {
    apt-get indextargets 'Created-By: Packages' 'Origin: Debian' \
        --format '$(SOURCESENTRY) $(RELEASE) $(LABEL)' | sed 's/:\([0-9]*\) / \1 /' | sort -u
}

# The file, the place of an entry in it and a suite, or none for the entry's own: its deb-src twin.
copy_entry() {
    case $1 in
    *.sources) # the entry-th stanza, comments aside
        awk -v n="$2" -v suite="$3" 'BEGIN { RS = ""; ORS = "\n\n" }
            { body = ""; count = split($0, lines, "\n")
              for (i = 1; i <= count; i++) if (lines[i] !~ /^#/) body = body lines[i] "\n"
              if (body != "" && ++k == n) {
                  sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src", body)
                  if (suite != "") sub(/\nSuites:[^\n]*/, "\nSuites: " suite, body)
                  sub(/^\n/, "", body); printf "%s\n", body } }' "$1" ;;
    *) # the entry-th line: deb [options] URI suite components
        awk -v n="$2" -v suite="$3" 'NR == n { line = $0; options = ""; sub(/#.*/, "", line)
            if (match(line, /\[[^]]*\]/)) {
                options = substr(line, RSTART, RLENGTH) " "
                line = substr(line, 1, RSTART - 1) " " substr(line, RSTART + RLENGTH) }
            count = split(line, f)
            out = "deb-src " options f[2] " " (suite != "" ? suite : f[3])
            for (i = 4; i <= count; i++) out = out " " f[i]
            print out }' "$1" ;;
    esac
}

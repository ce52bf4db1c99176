#!/usr/bin/env bash
# The desktop package end to end: CPack makes the .deb from the build folder, its control data and
# file list are checked, and the binary unpacked from it (`dpkg -x`, as apt would lay it out under
# /usr) plays headless and draws offscreen, keeping its progress in the user's data folder only.
#   package_test.sh BUILD_DIR WORK_DIR APP_ID SANITIZE
set -euo pipefail

build=$1 work=$2 app_id=$3 sanitize=$4
if [ "$sanitize" = ON ]; then
  echo "skipped: a sanitizer build is not packaged (its binary needs the sanitizer runtime and is not shipped)"
  exit 77
fi

fail() { echo "package test: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

rm -rf "$work"
mkdir -p "$work/out" "$work/run" "$work/xdg"
# Its own output folder, so a `make package` at the same time does not collide with it.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
shopt -s nullglob
debs=("$work"/out/cafe_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one cafe_*.deb in $work/out, found ${#debs[@]}"
deb=${debs[0]}

# --- control data: name, section, and every runtime package the game needs
[ "$(dpkg-deb -f "$deb" Package)" = cafe ] || fail "package name is not cafe"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')  # the package names, versions dropped
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libgles2 libegl1 libsqlite3-0 fonts-dejavu-core libc6 libstdc++6; do
  grep -qxF "$p" <<<"$names" || fail "Depends lacks $p: $depends"
done

# --- Debian's own checks: not one error or warning (the changelog, the copyright file, the manual
# page, a game's section and path are among them). Informational tags are allowed.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors or warnings"; }

# --- files: the binary, the menu entry, the metadata, the documents and the icon in every size
contents=$(dpkg-deb -c "$deb")
listing=$(awk '{print $NF}' <<<"$contents")
expected=(./usr/games/cafe ./usr/share/applications/cafe.desktop "./usr/share/metainfo/$app_id.metainfo.xml"
          ./usr/share/man/man6/cafe.6.gz ./usr/share/doc/cafe/changelog.gz ./usr/share/doc/cafe/copyright)
sizes=(16 32 48 64 128 256 512)
for n in "${sizes[@]}"; do expected+=("./usr/share/icons/hicolor/${n}x${n}/apps/cafe.png"); done
for f in "${expected[@]}"; do grep -qxF "$f" <<<"$listing" || fail "the package lacks $f"; done
grep -q '^-rwxr-xr-x root/root .* \./usr/games/cafe$' <<<"$contents" || fail "usr/games/cafe is not an executable owned by root"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

# The changelog's newest entry is this version, and the manual page is the one of --help: every flag.
version=$(dpkg-deb -f "$deb" Version)
top=$(zcat "$share/doc/cafe/changelog.gz" | head -1)
[[ "$top" == "cafe ($version) "* ]] || fail "the changelog's newest entry is not version $version: $top"
man=$(zcat "$share/man/man6/cafe.6.gz" | sed 's/\\-/-/g')
for flag in headless autoplay offscreen until-play ad-faults; do
  grep -qF -- "-$flag" <<<"$man" || fail "the manual page lacks --$flag"
done

desktop="$share/applications/cafe.desktop"
desktop-file-validate "$desktop" || fail "cafe.desktop does not validate"
for line in 'Exec=cafe' 'Icon=cafe' 'Type=Application' 'Name=Café' 'Name[ru]=Кафе'; do
  grep -qxF "$line" "$desktop" || fail "cafe.desktop lacks '$line'"
done
grep -q '^Comment\[ru\]=.' "$desktop" || fail "cafe.desktop lacks a Russian comment"
grep -Eq '^Categories=(.*;)?Game;' "$desktop" || fail "cafe.desktop is not in the Game category"

appstreamcli validate --no-net --pedantic "$share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "the metainfo does not validate"; }

# Each icon is a PNG of its folder's size: the signature, then IHDR's width and height.
for n in "${sizes[@]}"; do
  png="$share/icons/hicolor/${n}x${n}/apps/cafe.png"
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "$n $n" ] || fail "$png is $dims, not $n x $n"
done

# --- the installed binary, from an empty working folder, with the settings left to their default
# place ($XDG_DATA_HOME/cafe): nothing may land in the working folder or beside the binary.
cafe="$root/usr/games/cafe"
cd "$work/run"
export XDG_DATA_HOME="$work/xdg"
"$cafe" --headless --frames 60 >"$work/headless.out" 2>"$work/headless.err" ||
  { cat "$work/headless.err"; fail "the installed cafe --headless exited with $?"; }
grep -q '"frames":60' "$work/headless.out" || { cat "$work/headless.out"; fail "no summary line of 60 frames"; }
[ -f "$work/xdg/cafe/settings.db" ] || fail "the settings are not in \$XDG_DATA_HOME/cafe"

# Offscreen, the interface's texts are drawn: the font is found where the package's dependency puts it.
"$cafe" --offscreen --frames 5 --screenshot "$work/shot.png" >/dev/null 2>"$work/offscreen.err" ||
  { cat "$work/offscreen.err"; fail "the installed cafe --offscreen failed"; }
[ -s "$work/shot.png" ] || fail "no screenshot from the installed binary"
if grep -qi 'no font' "$work/offscreen.err"; then cat "$work/offscreen.err"; fail "the installed binary finds no font"; fi

[ -z "$(ls -A "$work/run")" ] || fail "the game wrote into its working folder: $(ls -A "$work/run")"
[ "$(ls -A "$root/usr/games")" = cafe ] || fail "the game wrote beside its binary: $(ls -A "$root/usr/games")"

echo "package test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) installs and runs"
rm -rf "$work"

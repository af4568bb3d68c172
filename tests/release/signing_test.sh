#!/usr/bin/env bash
# The release as `make release` makes it, into this test's own folder: signed with a
# certificate made here when one is given, every signature checked with osslsigncode,
# the installers carrying the signed programs, SHA256SUMS of the signed files; a wrong
# password stops it; without a certificate it is unsigned and says so.
#   signing_test.sh <work folder> <build folder> <version> -- <Release.cmake arguments...>
set -euo pipefail
release_script=$(cd "$(dirname "$0")/../../tools/installer" && pwd)/Release.cmake
work=$1 build=$2 version=$3
shift 4
release_args=("$@")
rm -rf "$work" && mkdir -p "$work" && cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

make_release() {  # <output folder>; the environment says how to sign
    cmake -DBUILD_DIR="$build" -DOUTPUT_DIR="$work/$1" -DVERSION="$version" "${release_args[@]}" \
        -P "$release_script" >"$work/$1.log" 2>&1
}

echo "test-password-$RANDOM" > password.txt
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
    -subj "/CN=Corvida test signing" -addext "extendedKeyUsage=codeSigning" \
    -addext "keyUsage=critical,digitalSignature" 2>/dev/null
openssl pkcs12 -export -inkey key.pem -in cert.pem -out signing.pfx -passout file:password.txt
echo "not-the-password" > wrong.txt

shipped=(programs/Corvida.exe programs/TrovelLib.dll programs/trovel.exe
         "Corvida-$version-Installer.exe" "Corvida-$version.msi")

# Signed.
if ! SIGN_PFX=$work/signing.pfx SIGN_PASSWORD_FILE=$work/password.txt make_release signed; then
    cat signed.log; exit 1
fi
for file in "${shipped[@]}"; do
    out=$(osslsigncode verify -CAfile cert.pem -in "signed/$file" 2>&1) || fail "$file: not verified: $out"
    grep -q "Signature verification: ok" <<<"$out" || fail "$file: no valid signature"
    grep -q "CN=Corvida test signing" <<<"$out" || fail "$file: not signed with the test certificate"
done
# The installers install the signed programs, not the unsigned build.
mkdir nsis msi
7zz x -onsis "signed/Corvida-$version-Installer.exe" >/dev/null
msiextract -C msi "signed/Corvida-$version.msi" >/dev/null
for program in Corvida.exe TrovelLib.dll trovel.exe; do
    cmp -s "signed/programs/$program" "nsis/$program" || fail "the NSIS installer's $program is not the signed one"
    cmp -s "signed/programs/$program" "msi/Velmora/Corvida/$program" || fail "the MSI's $program is not the signed one"
done
# The sums are of the signed files, and of every file given out.
(cd signed && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the signed files"
for file in "${shipped[@]}" symbols/Corvida.exe.debug symbols/TrovelLib.dll.debug symbols/trovel.exe.debug; do
    grep -q "  $file\$" signed/SHA256SUMS || fail "SHA256SUMS lacks $file"
done

# A wrong password stops the release before anything is summed.
if SIGN_PFX=$work/signing.pfx SIGN_PASSWORD_FILE=$work/wrong.txt make_release wrong; then
    fail "a wrong password was accepted"
fi
grep -q "signing Corvida.exe failed" wrong.log || fail "no reason given for the failed signing: $(cat wrong.log)"
[ ! -e wrong/SHA256SUMS ] || fail "SHA256SUMS made for an unsigned release"

# No certificate: unsigned, and said so.
(unset SIGN_PFX SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL; make_release unsigned) ||
    fail "the unsigned release failed: $(cat unsigned.log)"
grep -q "not signed (no SIGN_PFX given)" unsigned.log || fail "the unsigned release does not say so"
if osslsigncode verify -CAfile cert.pem -in unsigned/programs/Corvida.exe >/dev/null 2>&1; then
    fail "the unsigned release carries a signature"
fi

[ "$failures" -eq 0 ] && echo "release signing: all checks passed"
exit $((failures > 0))

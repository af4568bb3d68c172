# One place for every third-party version the build and tests use.
# Debian 12 packages (installed by scripts/deps.sh; `scripts/deps.sh --check` prints the
# installed versions). MINIMUM_VERSIONS below holds the lowest version of each that the
# project was built and tested with.
MINGW_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev"
WINE_PACKAGES="wine64 fonts-wine"
TEST_PACKAGES="xvfb xauth xdotool imagemagick x11-apps python3-pyftpdlib unzip zip curl 7zip openssl"
BUILD_PACKAGES="cmake ninja-build make googletest dpkg-dev bzip2 xz-utils"
INSTALLER_PACKAGES="nsis wixl msitools osslsigncode openssl"
# The support centre's inbox, built natively: SQLite, libzip, OpenSSL (CMS), GoogleTest.
INBOX_PACKAGES="g++ pkg-config libsqlite3-dev libzip-dev libssl-dev openssl libgtest-dev python3"
# GoogleTest is built from the googletest package's sources, /usr/src/googletest.
# minizip is compiled from contrib/minizip of Debian's zlib source package.
ZLIB_SOURCE_VERSION="1:1.2.13.dfsg-1"
ZLIB_ORIG_TARBALL="zlib_1.2.13.dfsg.orig.tar.bz2"
# libdeflate (whole-buffer deflate for the archive) is compiled from Debian's source package.
LIBDEFLATE_SOURCE_VERSION="1.14-1"
LIBDEFLATE_ORIG_TARBALL="libdeflate_1.14.orig.tar.gz"
# The inbox's web side: the HTTP library, and the browser its tests drive.
INBOX_WEB_PACKAGES="libcpp-httplib-dev pkg-config chromium chromium-driver python3-selenium"

# package=version, one a line: scripts/deps.sh stops when an installed package is older
# (Debian's version order). Minimums rather than pins: Debian 12's point and security
# updates only raise them, and each is what its main suite gives a fresh machine or less.
# The compiler and its runtime and zlib make the programs' bytes; Wine, CMake, GoogleTest,
# the installer tools, the FTP servers and the inbox's libraries are those measured.
MINIMUM_VERSIONS="
g++-mingw-w64-x86-64-posix=12.2.0
gcc-mingw-w64-x86-64-posix=12.2.0
mingw-w64-x86-64-dev=10.0.0
libz-mingw-w64-dev=1.2.13
wine64=8.0~repack-4
fonts-wine=8.0~repack-4
cmake=3.25.1
googletest=1.12.1
nsis=3.08
wixl=0.101
osslsigncode=2.5
vsftpd=3.0.3
python3-pyftpdlib=1.5.7
libsqlite3-dev=3.40.1
libzip-dev=1.7.3
libssl-dev=3.0
libcpp-httplib-dev=0.11.4
"

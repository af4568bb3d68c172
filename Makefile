# Thin wrappers over scripts/; see README.md.
.PHONY: deps build test demo demo-trovel clean installer msi release

deps:
	scripts/deps.sh

build: deps
	scripts/build.sh

installer: deps
	BUILD_TARGETS=installer scripts/build.sh

# build/installer/Corvida-<version>.msi (see README.md, "The MSI").
msi: deps
	BUILD_TARGETS=msi scripts/build.sh

# build/release/: the signed programs and installers, the symbols files and SHA256SUMS
# (SIGN_PFX, SIGN_PASSWORD_FILE, SIGN_TIMESTAMP_URL: see README.md).
release: deps
	BUILD_TARGETS=release scripts/build.sh

test:
	scripts/test.sh

demo:
	scripts/demo.sh

demo-trovel:
	scripts/demo-trovel.sh

clean:
	-scripts/wine-session.sh stop
	rm -rf build

# Thin front to CMake's presets. Each target first makes sure that the Debian packages it needs are
# present: as root it installs the missing ones, otherwise it prints the commands that would and stops.

# Building configures the tests too, so the viewer and its tests need the same packages. Names carry
# no release's version numbers: clang's run-time libraries and symbolizer (which the sanitizers run
# to name the functions in their stacks) come through Debian's packages that follow its clang.
# netpbm decodes the window's icon for the build, libpng the installed one for its test.
PACKAGES := cmake ninja-build make g++ clang libclang-rt-dev llvm \
            libsdl2-dev libhwy-dev libgl1-mesa-dri libglx-mesa0 netpbm \
            libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev libpng-dev \
            dpkg-dev build-essential debhelper desktop-file-utils lintian file appstream diffoscope-minimal clang-format
SCREENSHOT_PACKAGES := $(PACKAGES) imagemagick
# The Debian package without its tests: what packaging/debian/control's Build-Depends name outside
# the nocheck profile.
DEB_PACKAGES := debhelper cmake ninja-build g++ libsdl2-dev libhwy-dev libwayland-dev netpbm dpkg-dev
# Debian's gates (packaging/debian-gates.sh): its builder, tests and checkers, mmdebstrap for their
# roots with the user namespaces' id maps, qemu to run what the roots hold.
GATES_PACKAGES := $(PACKAGES) sbuild autopkgtest piuparts reprotest blhc mmdebstrap uidmap qemu-user
# The Windows build: mingw-w64's cross compilers, Wine to run what they build, GoogleTest's sources,
# and SDL2 and Highway built from Debian's source packages (dpkg-source unpacks them); ImageMagick
# and icoutils make the program's icon and read its resources back, xprop reads its window's icon
# under Wine, and NSIS makes the installer.
WINDOWS_PACKAGES := $(PACKAGES) g++-mingw-w64-x86-64-posix wine wine64 googletest imagemagick icoutils x11-utils nsis
# Debian's cross compilers and qemu-user; the arm64 and ppc64el libraries as multiarch packages.
# s390x gets a root of its own from the main suite (build/s390x-root), for the security suite carries
# no s390x packages and so no s390x C library that matches the host's.
MULTIARCH := arm64 ppc64el
CROSS_PACKAGES := $(PACKAGES) g++-aarch64-linux-gnu g++-powerpc64le-linux-gnu g++-s390x-linux-gnu \
                  qemu-user mmdebstrap \
                  $(foreach arch,$(MULTIARCH),libsdl2-dev:$(arch) libhwy-dev:$(arch) libgtest-dev:$(arch))
S390X_ROOT_PACKAGES := libsdl2-dev,libhwy-dev,libgtest-dev,libc6-dev,libstdc++-12-dev
CODENAME := $(shell . /etc/os-release && echo $$VERSION_CODENAME)
# The browser build: Debian's emscripten with binaryen, node to run what it builds, Debian's Python
# (emscripten's own scripts, and the end-to-end tests with Pillow), Chromium and Firefox ESR (in
# Xvfb, with Mesa's software GL); SDL2, Highway, GoogleTest and Google Benchmark built from Debian's
# sources (dpkg-source unpacks them); zopfli and brotli for the precompressed copies.
WEB_PACKAGES := $(PACKAGES) emscripten binaryen nodejs node-acorn python3 googletest zopfli brotli
WEB_TEST_PACKAGES := $(WEB_PACKAGES) chromium firefox-esr python3-pil
# The Wayland sessions: sway's virtual pointer is the tests' own client, its protocol taken from
# Debian's wlroots source package; grim reads sway's screen back. mutter takes input and sends its
# screen through its D-Bus APIs (python3-dbus), the frames through PipeWire to GStreamer; libdecor's
# title bar is only a Recommends of SDL's. KWin draws Breeze's title bar; its test helper takes the
# fake-input protocol's XML from plasma-wayland-protocols and talks D-Bus through GIO. GNOME Shell's
# session asks the shell through gdbus and mounts its tmpfs in a namespace of unshare's.
WAYLAND_PACKAGES := $(PACKAGES) sway grim libwayland-bin mutter xwayland libdecor-0-plugin-1-cairo \
                    dbus-daemon pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools python3-dbus python3-gi \
                    kwin-wayland kwin-style-breeze plasma-wayland-protocols libglib2.0-dev \
                    gnome-shell libglib2.0-bin util-linux mount
# Emscripten's scripts with Debian's Python, whichever python3 comes first on the PATH.
export EMSDK_PYTHON := /usr/bin/python3

# Builds and test runs use every core.
export CMAKE_BUILD_PARALLEL_LEVEL := $(shell nproc)

# As root the missing packages are installed; otherwise the commands that would are printed.
require = @sh cmake/require.sh $(1)
# Configures the default build and builds these targets in it.
build-default = cmake --preset default && cmake --build --preset default --target $(1)

.PHONY: all run test dist deb-source debian-gates workflow-asan workflow-clang test-wayland test-debian13 test-unstable test-cross windows test-windows web serve-web test-web web-reference fuzz-web bench-web bench fuzz fuzz-merge memcheck soak soak-web package icons screenshot
all: run

run:
	$(call require,$(PACKAGES))
	$(call build-default,zerolume)
	./build/zerolume

# The code's style as .clang-format states it; every test in the normal build, then again with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer with a short run of the fuzzer, and beside it, at the
# lowest priority, the pictures built with clang: for minutes the sanitized build compiles only the
# expansion, and leaves a core idle.
test:
	$(call require,$(PACKAGES))
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
	cmake --workflow --preset default
	$(MAKE) --no-print-directory -j 2 --output-sync workflow-asan workflow-clang

workflow-asan:
	cmake --workflow --preset asan
workflow-clang:
	nice -n 19 cmake --workflow --preset clang

# The end-to-end viewer tests once in each Wayland session, which the tests start themselves: sway,
# mutter, KWin and GNOME Shell with the viewer on Wayland, and mutter's and GNOME Shell's XWayland
# (docs/platforms.md).
test-wayland:
	$(call require,$(WAYLAND_PACKAGES))
	sh cmake/wlroots-protocols.sh build/wlroots-protocols
	sh cmake/debian-sources-test.sh
	cmake --workflow --preset sway
	cmake --workflow --preset mutter
	cmake --workflow --preset mutter-xwayland
	cmake --workflow --preset kwin
	cmake --workflow --preset gnome-shell
	cmake --workflow --preset gnome-shell-xwayland

# make test and make test-wayland as a new user runs them on Debian 13: from a fresh clone, in a root
# of its own, build/debian13-root, made once with mmdebstrap (tests/kit/in-debian.sh).
test-debian13:
	$(call require,mmdebstrap)
	sh tests/kit/in-debian.sh trixie build/debian13-root test test-wayland

# make test, make test-wayland and make test-web the same way on Debian unstable, where the next
# release's libraries and tools arrive first, in build/unstable-root.
test-unstable:
	$(call require,mmdebstrap)
	sh tests/kit/in-debian.sh unstable build/unstable-root test test-wayland test-web

# The suites built for arm64, ppc64el and s390x and run under qemu-user, each printing the Highway
# targets its vector tables ran on, then the s390x viewer under qemu in Xvfb, driven by the native
# smoke tests.
test-cross:
	$(call require,$(CROSS_PACKAGES))
	mkdir -p build
	test -d build/s390x-root || mmdebstrap --variant=extract --architectures=s390x \
	    --include=$(S390X_ROOT_PACKAGES) $(CODENAME) build/s390x-root
	for arch in arm64 ppc64el s390x; do \
	    cmake --preset $$arch && cmake --build --preset $$arch && ctest --preset $$arch && ctest --preset $$arch-targets || exit 1; \
	done
	cmake --workflow --preset s390x-viewer

# build/windows/zerolume-<version>-windows-x86_64.zip: zerolume.exe, one file linked statically, with
# a text for Windows users and the licence; beside it zerolume-<version>-windows-x86_64-setup.exe, the
# installer of the same files. SDL2, Highway and GoogleTest are built for Windows once, into
# build/windows/deps, and reused after that.
windows:
	$(call require,$(WINDOWS_PACKAGES))
	sh cmake/windows-deps.sh build/windows/deps cmake/toolchains/windows.cmake
	cmake --workflow --preset windows

# The Windows build's unit suites under Wine, then the Linux end-to-end tests driving its viewer
# under Wine, each run with a Wine server of its own in the prefix build/windows/wine. The viewers
# run one at a time: they share Wine's one desktop, whose one foreground window they would take
# from each other, and a click that brings a window to the front is not a click for SDL. Then the
# installer's tests, side by side, for each makes a prefix of its own.
test-windows: windows
	tests/kit/under-wine.sh build/windows/wine cmake --workflow --preset windows-tests
	tests/kit/under-wine.sh build/windows/wine cmake --workflow --preset windows-viewer
	cmake --workflow --preset windows-installer

# build/web: the page index.html with zerolume.js and zerolume.wasm, a folder that any web server can
# serve, and build/web/zerolume-<version>-web.zip of it with the README and the licence. The libraries
# are built for the browser once, into build/web/deps, and reused after that.
web:
	$(call require,$(WEB_PACKAGES))
	sh cmake/web-deps.sh build/web/deps cmake/toolchains/web.cmake
	cmake --preset web
	cmake --build --preset web
	cd build/web && cpack

# build/web on 127.0.0.1, on a port that is free, each file precompressed to a browser that accepts
# it; the address to open is printed.
serve-web: web
	/usr/bin/python3 web/serve.py build/web

# The browser build's unit suites under node, then its viewer in headless Chromium, driven by the
# native build's tests labelled web (tests/web). The native build of their reference renderer runs
# beside the browser build, whose libraries' configure steps keep one core busy for minutes.
test-web:
	$(call require,$(WEB_TEST_PACKAGES))
	$(MAKE) -j 2 web web-reference
	ctest --preset web
	ctest --preset web-viewer

web-reference:
	$(call build-default,reference_picture)

# The page's input fuzzed in Chromium and Firefox for FUZZ_WEB_SECONDS, split between them, from
# FUZZ_WEB_SEED (a random one if empty); both are printed, and each failing sequence with the command
# that replays it.
FUZZ_WEB_SECONDS ?= 300
FUZZ_WEB_SEED ?=
fuzz-web:
	$(call require,$(WEB_TEST_PACKAGES))
	$(MAKE) -j 2 web web-reference
	ZEROLUME_WEB_BUILD=build/web ZEROLUME_REFERENCE=build/tests/web/reference_picture \
	    /usr/bin/python3 tests/web/fuzz_web.py --seconds '$(FUZZ_WEB_SECONDS)' $(if $(FUZZ_WEB_SEED),--seed '$(FUZZ_WEB_SEED)')

# The benchmarks under node, then the native ones, and the browser's medians set against both; then
# the pacing of the browser's viewer in headless Chromium and of the native one in Xvfb, and the page's
# first load on emulated slow 4G.
bench-web: web
	$(call require,$(WEB_TEST_PACKAGES))
	$(call build-default,zerolume_bench pacing)
	sh cmake/node.sh build/web/bench/zerolume_bench.js --benchmark_out=build/web/bench.json
	./build/bench/zerolume_bench --benchmark_out=build/bench.json
	/usr/bin/python3 tests/web/compare_bench.py build/web/bench.json build/bench.json
	/usr/bin/python3 tests/web/pacing.py build/web
	./build/tools/pacing build/zerolume build/tools/libpacing_probe.so
	/usr/bin/python3 tests/web/loading.py build/web

# The click fuzzer for FUZZ_SECONDS, starting from the corpus in fuzz/corpus. New inputs go to
# build/asan/fuzz/found; `make fuzz-merge` folds the ones that add coverage into fuzz/corpus.
FUZZ_SECONDS ?= 300
fuzz:
	$(call require,$(PACKAGES))
	cmake --preset asan
	cmake --build --preset asan --target zerolume_fuzz
	./build/asan/fuzz/zerolume_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=512 -timeout=10 \
	    build/asan/fuzz/found fuzz/corpus

fuzz-merge:
	./build/asan/fuzz/zerolume_fuzz -merge=1 fuzz/corpus build/asan/fuzz/found

# The straightforward and the fast forms timed side by side, with their ratios.
bench:
	$(call require,$(PACKAGES))
	$(call build-default,zerolume_bench)
	./build/bench/zerolume_bench

# The viewer under valgrind's memcheck through a scripted session of clicks and a close.
memcheck:
	$(call require,$(PACKAGES) valgrind)
	$(call build-default,memcheck)
	./build/tools/memcheck

# Ten minutes of random clicks in the viewer, reporting its resident memory at the start and end.
SOAK_SECONDS ?= 600
soak:
	$(call require,$(PACKAGES))
	$(call build-default,soak)
	./build/tools/soak $(SOAK_SECONDS)

# Five minutes of random clicks in the browser viewer in headless Chromium, after a 30 s warm-up,
# reporting its WebAssembly memory and JavaScript heap at the start and end.
SOAK_WEB_SECONDS ?= 300
soak-web: web
	$(call require,$(WEB_TEST_PACKAGES))
	/usr/bin/python3 tests/web/soak.py build/web $(SOAK_WEB_SECONDS)

# The release tarball of a commit, build/zerolume-<version>.tar.xz, with its SHA-256 sum beside it:
# git archive's tar of the commit (its files' times are the commit's), compressed by one thread, is
# the same bytes on any machine. The Debian packaging is left out (.gitattributes).
COMMIT ?= HEAD
VERSION := $(shell sed -n 's/^project.zerolume VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
dist:
	$(call require,git xz-utils)
	mkdir -p build
	git archive --format=tar --prefix=zerolume-$(VERSION)/ $(COMMIT) | xz -T1 -6 > build/zerolume-$(VERSION).tar.xz
	cd build && sha256sum zerolume-$(VERSION).tar.xz > zerolume-$(VERSION).tar.xz.sha256

# The Debian source package in build/debian: the tarball as its orig tarball, packaging/debian of the
# same commit as its debian/.
deb-source: dist
	$(call require,dpkg-dev)
	rm -rf build/debian && mkdir -p build/debian
	cp build/zerolume-$(VERSION).tar.xz build/debian/zerolume_$(VERSION).orig.tar.xz
	tar -C build/debian -xf build/debian/zerolume_$(VERSION).orig.tar.xz
	git archive --format=tar --prefix=debian/ $(COMMIT):packaging/debian | tar -C build/debian/zerolume-$(VERSION) -xf -
	cd build/debian && dpkg-source -b zerolume-$(VERSION)

# The Debian package, build/zerolume_<version>_<arch>.deb, built from the source package as Debian
# builds it; the tests are make test's.
package: deb-source
	$(call require,$(DEB_PACKAGES))
	cd build/debian/zerolume-$(VERSION) && DEB_BUILD_OPTIONS="nocheck parallel=$$(nproc)" dpkg-buildpackage -b -us -uc -Pnocheck
	cp build/debian/zerolume_*.deb build/

# Debian's gates on the source package, for RELEASE (the machine's own by default, or trixie or
# unstable), each timed, in clean roots under build/gates (docs/building.md).
RELEASE ?= $(CODENAME)
debian-gates: deb-source
	$(call require,$(GATES_PACKAGES))
	$(call build-default,viewer_smoke_tests)
	sh packaging/debian-gates.sh build/debian/zerolume_$(VERSION)-*.dsc $(RELEASE) build/gates build/tests/viewer/viewer_smoke_tests

# The icons in packaging/icons, cut from a screenshot of the running viewer.
icons:
	$(call require,$(SCREENSHOT_PACKAGES))
	$(call build-default,screenshot)
	./packaging/make-icons.sh

# docs/screenshot.png from the viewer's own window in a private Xvfb.
screenshot:
	$(call require,$(SCREENSHOT_PACKAGES))
	$(call build-default,screenshot)
	./build/tools/screenshot build/screenshot.ppm
	/usr/bin/convert build/screenshot.ppm docs/screenshot.png

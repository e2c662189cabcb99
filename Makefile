# Thin front to CMake. Every target first makes sure the Debian packages are present.

PACKAGES := cmake g++ make pkg-config libsdl2-dev libgtest-dev libbenchmark-dev libhwy-dev \
            xvfb libx11-dev libxtst-dev libgl1-mesa-dri libglx-mesa0

.PHONY: all run test deps
all: run

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	    else \
	        echo "Missing Debian packages. Install them with:"; \
	        echo "  sudo apt-get install" $$missing; \
	        exit 1; \
	    fi; \
	fi

build/CMakeCache.txt: | deps
	cmake --preset default

run: deps build/CMakeCache.txt
	cmake --build --preset default --target zerolume -j $$(nproc)
	./build/zerolume

test: deps build/CMakeCache.txt
	cmake --build --preset default -j $$(nproc)
	ctest --preset default

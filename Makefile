# Kinetra: the two commands a newcomer needs are `make demo` and `make test`.
# Everything else here is a building block of those two.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# Debian packages the build, the tests and the demo need. Only missing ones are installed.
DEB_PACKAGES = cmake make g++ pkg-config \
               libgtest-dev libgmock-dev libbenchmark-dev \
               libgl-dev libopengl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri \
               libstb-dev ffmpeg \
               $(WINDOWS_PACKAGES)

# The Windows plug-in: the mingw-w64 cross compiler, and Wine with a headless X server to load
# the DLL in a small Windows host. Part of DEB_PACKAGES because `make test` cross-compiles
# Kinetra.dll, checks its exports and imports, and draws frames with it under Wine.
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix wine64 xvfb
WINDOWS_BUILD   ?= build-windows

.PHONY: all deps configure build test demo bench docs windows clean

all: build

deps:
	@missing=""; \
	for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKNT_WERROR=ON $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The default prompt on the built-in test card: a 4-bar clip at 128 bpm and its contact sheet.
DEMO_PROMPT ?= zoom nhẹ theo nhịp, trôi nhẹ
DEMO_ARGS   ?= --size 1280x720 --bars 4 --bpm 128

demo: build
	$(BUILD)/kinetra render $(DEMO_ARGS) --out out/demo.mp4 --sheet out/demo-sheet.png "$(DEMO_PROMPT)"

bench:
	@echo "make bench: benchmarks arrive with the performance work."

# Refreshes the generated tables of the prompt-language guide from the code.
docs: build
	@$(BUILD)/kinetra presets --markdown > $(BUILD)/presets.md
	@$(BUILD)/kinetra words --markdown > $(BUILD)/vocabulary.md
	@awk -v presets=$(BUILD)/presets.md -v vocabulary=$(BUILD)/vocabulary.md ' \
	  /<!-- (presets|vocabulary): end -->/ { skip = 0 } \
	  !skip { print } \
	  /<!-- presets: begin -->/ { while ((getline line < presets) > 0) print line; skip = 1 } \
	  /<!-- vocabulary: begin -->/ { while ((getline line < vocabulary) > 0) print line; skip = 1 } \
	' docs/prompt-language.md > $(BUILD)/prompt-language.md && mv $(BUILD)/prompt-language.md docs/prompt-language.md
	@echo "docs/prompt-language.md refreshed"

# Kinetra.dll for 64-bit Windows, cross-compiled into $(WINDOWS_BUILD)/, then checked: it
# exports exactly plugMain and SetLogCallback, imports only Windows DLLs, and draws under Wine.
windows: deps
	KNT_CHECK_JOBS=$(JOBS) bash tests/windows/check_dll.sh . $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)

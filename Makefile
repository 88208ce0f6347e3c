# Kinetra: the two commands a newcomer needs are `make demo` and `make test`.
# Everything else here is a building block of those two.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# Sanitized builds live beside the normal one and never share its cache.
ASAN_BUILD   ?= build-asan
TSAN_BUILD   ?= build-tsan
FUZZ_BUILD   ?= build-fuzz
SANITIZERS   ?= address,undefined,float-cast-overflow
FUZZ_SECONDS ?= 60
FUZZ_CC      ?= clang-14
FUZZ_CXX     ?= clang++-14
# Any sanitizer report fails the test that caused it; leaks count as failures.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/hardening/tsan.supp

# Debian packages the build, the tests and the demo need. Only missing ones are installed.
DEB_PACKAGES = cmake make g++ pkg-config \
               libgtest-dev libgmock-dev libbenchmark-dev \
               libgl-dev libopengl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri \
               libstb-dev zlib1g-dev ffmpeg libaubio-dev \
               clang-14 libclang-rt-14-dev \
               $(WINDOWS_PACKAGES) $(WEB_PACKAGES) $(DIST_PACKAGES)

# The Windows plug-in: the mingw-w64 cross compiler, and Wine with a headless X server to load
# the DLL in a small Windows host. Part of DEB_PACKAGES because `make test` cross-compiles
# Kinetra.dll, checks its exports and imports, and draws frames with it under Wine.
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix wine64 xvfb
WINDOWS_BUILD   ?= build-windows

# The release packages: dpkg-shlibdeps (the .deb's library dependencies) and zip, and what
# their tests read them with (zipinfo, man, lintian).
DIST_PACKAGES = dpkg-dev zip unzip man-db lintian

# The playground: Emscripten (with Debian's Node modules for its optimizer) builds the page,
# with aubio's source from Debian's archive (web/fetch_aubio.sh) for its beat listener;
# `make test` loads it in headless Chromium, which draws WebGL 2 on the CPU.
WEB_PACKAGES = emscripten node-acorn chromium bzip2
WEB_BUILD ?= build-web
WEB_PORT  ?= 8000
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: all deps install-debs bench-deps bench-music bench-beats-peers configure build test demo bench docs windows clean sanitize tsan fuzz web web-serve web-bench dist

all: build

deps:
	@$(MAKE) --no-print-directory install-debs PACKAGES="$(DEB_PACKAGES)"

install-debs:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKNT_WERROR=ON \
	  -DKNT_WEB_SITE=$(abspath $(WEB_BUILD))/site $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The playground as a static site in $(WEB_BUILD)/site/, and a server for it on this machine.
web: deps
	sh web/fetch_aubio.sh $(abspath $(WEB_BUILD))/aubio
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON \
	  -DKNT_BUILD_TESTS=OFF -DKNT_AUBIO_SOURCE=$(abspath $(WEB_BUILD))/aubio $(CMAKE_ARGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The playground's figures (docs/performance.md): WebAssembly against native, the page's frame
# time on software WebGL 2 against the native headless host, its frames a second while playing
# at the displayed size (WEB_BENCH_EARLIER=DIR: another build of the site measured beside it),
# and the page's download size.
WEB_BENCH_EARLIER ?=
web-bench: web
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DKNT_BUILD_TESTS=OFF \
	  -DKNT_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_core_speed bench_plugin
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target knt_web_core_speed
	python3 bench/web_bench.py $(BENCH_BUILD)/bench/bench_core_speed $(WEB_BUILD)/bench/core_speed.js \
	  $(WEB_BUILD)/site $(BENCH_BUILD)/bench/bench_plugin $(WEB_BENCH_EARLIER)

web-serve: web
	@echo "The playground: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C ends it)"
	cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# Every suite again, built with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer;
# not the Windows checks, which cross-compile a DLL of their own that no sanitizer reaches and
# run it under Wine, nor the packages' check, which needs that DLL and packages no sanitized build.
sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNT_WERROR=ON \
	  -DKNT_SANITIZE=$(SANITIZERS) $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -E '^(windows_(dll_check|wine_prefix.*)|packaging_packages)$$'

# The concurrency suites (CTest label "concurrency") under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNT_WERROR=ON \
	  -DKNT_SANITIZE=thread $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target knt_concurrency_tests
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest --output-on-failure -L concurrency

# libFuzzer targets (fuzz/), each run for FUZZ_SECONDS from its seed corpus. New inputs go to
# $(FUZZ_BUILD)/corpus/<target>; crashes to $(FUZZ_BUILD)/crashes/.
fuzz: deps
	CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKNT_BUILD_TESTS=OFF -DKNT_FUZZ=ON -DKNT_SANITIZE=address,undefined $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target knt_fuzz_targets
	@mkdir -p $(FUZZ_BUILD)/crashes
	@set -e; for t in $$(cat $(FUZZ_BUILD)/fuzz/targets.txt); do \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- $$([ $$t = plug_main ] || echo -dict=fuzz/prompt.dict) \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t; \
	done

# The default prompt on the built-in test card: a 4-bar clip at 128 bpm and its contact sheet.
DEMO_PROMPT ?= zoom nhẹ theo nhịp, trôi nhẹ
DEMO_ARGS   ?= --size 1280x720 --bars 4 --bpm 128

# The demo needs the tool alone (the plug-in is linked into it), not the tests, fuzzers and
# benchmarks that `make build` makes too.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target kinetra
	$(BUILD)/kinetra render $(DEMO_ARGS) --out out/demo.mp4 --sheet out/demo-sheet.png "$(DEMO_PROMPT)"

# The music the beat tracking is measured on (bench/material): the MIDI songs of two games and
# mma's groove library played by FluidSynth with a General MIDI sound font, and mixes of them.
BENCH_DEB_PACKAGES = fluidsynth fluid-soundfont-gm openttd-openmsx planetblupi-music-midi mma
MATERIAL ?= $(BENCH_BUILD)/material
bench-deps: deps
	@$(MAKE) --no-print-directory install-debs PACKAGES="$(BENCH_DEB_PACKAGES)"

# `kinetra beats` on the rendered songs (made once into $(MATERIAL), about 15 minutes), scored
# against their MIDI files: one row per song in $(BENCH_BUILD)/music/scores.json and the table
# of docs/performance.md (Beat tracking on rendered songs).
bench-music: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DKNT_BUILD_TESTS=OFF \
	  -DKNT_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kinetra
	@[ -f $(MATERIAL)/index.json ] || python3 bench/material/make_material.py $(MATERIAL) --jobs $(JOBS)
	python3 bench/material/beats_score.py run $(BENCH_BUILD)/kinetra $(MATERIAL) $(BENCH_BUILD)/music --jobs $(JOBS)
	python3 bench/material/beats_score.py score $(MATERIAL) $(BENCH_BUILD)/music --table \
	  --out $(BENCH_BUILD)/music/scores.json

# Benchmarks: a Release build of its own (build-release) with the benchmark programs, then
# every program in turn. Each prints one row per benchmark (the median of the repetitions)
# and the budgets with their verdicts; the full figures go to build-release/bench/*.json.
# BENCH_ARGS passes Google Benchmark flags, e.g. BENCH_ARGS=--benchmark_filter=parse/.
BENCH_BUILD ?= build-release
BENCH_PROGRAMS ?= lang motion memory plugin beats render
BENCH_ARGS ?=
bench: deps bench-music
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DKNT_BUILD_TESTS=OFF \
	  -DKNT_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target knt_benches
	@for b in $(BENCH_PROGRAMS); do \
	  echo; echo "== bench_$$b"; \
	  $(BENCH_BUILD)/bench/bench_$$b --benchmark_repetitions=5 --benchmark_min_time=0.1 \
	    --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true \
	    --benchmark_out=$(BENCH_BUILD)/bench/bench_$$b.json --benchmark_out_format=json \
	    $(BENCH_ARGS) || exit 1; \
	done

# `kinetra beats` beside aubio's aubiotrack and Essentia's RhythmExtractor2013 (essentia.js, the
# version pinned in bench/peers/package-lock.json) on the development songs and on the check set
# (the demo songs of LMMS and Hydrogen, rendered by them); see docs/performance.md. The songs
# are made once and kept; the outputs and tables go to $(PEERS_BUILD)/results-*/. essentia.js
# takes most of the hour this runs: PEERS_ARGS="--every 4" measures a quarter of the
# development songs (all held-out and check songs stay).
PEERS_BUILD     ?= $(BENCH_BUILD)/peers
BEATS_MATERIAL  ?= $(MATERIAL)
CHECK_MATERIAL  ?= $(BENCH_BUILD)/material-check
PEERS_ARGS      ?=
PEER_PACKAGES    = aubio-tools lmms hydrogen
bench-beats-peers: bench-deps
	@$(MAKE) --no-print-directory install-debs PACKAGES="$(PEER_PACKAGES)"
	@command -v npm >/dev/null || $(MAKE) --no-print-directory install-debs PACKAGES="nodejs npm"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DKNT_BUILD_TESTS=OFF \
	  -DKNT_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kinetra
	mkdir -p $(PEERS_BUILD)
	cp bench/peers/package.json bench/peers/package-lock.json $(PEERS_BUILD)/
	cd $(PEERS_BUILD) && npm ci --no-audit --no-fund
	[ -f $(BEATS_MATERIAL)/index.json ] || python3 bench/material/make_material.py $(BEATS_MATERIAL) --jobs 2
	[ -f $(CHECK_MATERIAL)/index.json ] || python3 bench/peers/make_check_set.py $(CHECK_MATERIAL) --jobs 2
	python3 bench/peers/run_peers.py $(BEATS_MATERIAL) $(PEERS_BUILD)/results-development \
	  --kinetra $(BENCH_BUILD)/kinetra --node-modules $(PEERS_BUILD)/node_modules --jobs 2 $(PEERS_ARGS)
	python3 bench/peers/run_peers.py $(CHECK_MATERIAL) $(PEERS_BUILD)/results-check \
	  --kinetra $(BENCH_BUILD)/kinetra --node-modules $(PEERS_BUILD)/node_modules --jobs 2 $(PEERS_ARGS)

# Refreshes the generated tables of the prompt-language guide and the parameter page from the
# code.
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
	@$(BUILD)/kinetra parameters --markdown > $(BUILD)/parameters-table.md
	@awk -v table=$(BUILD)/parameters-table.md ' \
	  /<!-- parameters: end -->/ { skip = 0 } \
	  !skip { print } \
	  /<!-- parameters: begin -->/ { while ((getline line < table) > 0) print line; skip = 1 } \
	' docs/parameters.md > $(BUILD)/parameters.md && mv $(BUILD)/parameters.md docs/parameters.md
	@echo "docs/parameters.md refreshed"

# Kinetra.dll for 64-bit Windows, cross-compiled into $(WINDOWS_BUILD)/, then checked: it
# exports exactly plugMain and SetLogCallback, imports only Windows DLLs, and draws under Wine.
windows: deps
	KNT_CHECK_JOBS=$(JOBS) bash tests/windows/check_dll.sh . $(WINDOWS_BUILD)

# The release: Kinetra-VERSION-linux-x86_64.tar.gz, kinetra_VERSION_amd64.deb and
# Kinetra-VERSION-windows-x64.zip in dist/, from the commit checked out (a tree with uncommitted
# changes is refused), byte for byte the same each time; a version already in dist/ with other
# contents is refused too. Built in build-dist/ and build-dist-windows/. The .deb names as its
# maintainer whoever publishes the release: MAINTAINER="Name <address>", by default the name and
# address of git's user.name and user.email.
MAINTAINER ?= $(shell git config user.name) <$(shell git config user.email)>
dist: deps
	KNT_DIST_JOBS=$(JOBS) KNT_MAINTAINER='$(MAINTAINER)' bash packaging/dist.sh .

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) build-dist build-dist-windows

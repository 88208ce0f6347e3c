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
               libstb-dev ffmpeg

.PHONY: all deps configure build test demo bench docs clean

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

demo: build
	@echo "make demo: rendering arrives with the renderer; the build is ready in $(BUILD)/."

# Benchmarks: a Release build of its own (build-release) with the benchmark programs, then
# every program in turn. Each prints one row per benchmark (the median of the repetitions)
# and the budgets with their verdicts; the full figures go to build-release/bench/*.json.
# BENCH_ARGS passes Google Benchmark flags, e.g. BENCH_ARGS=--benchmark_filter=parse/.
BENCH_BUILD ?= build-release
BENCH_PROGRAMS ?= lang motion memory plugin
BENCH_ARGS ?=
bench: deps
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

clean:
	rm -rf $(BUILD)

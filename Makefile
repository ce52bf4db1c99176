# The two commands of the README: `make play` and `make test`. Each installs what is missing first.
# `make package` builds the desktop package (build/release/cafe_<version>_<arch>.deb).
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
CMAKE_FLAGS :=
ifeq ($(CI),true)
CMAKE_FLAGS += -DCAFE_WERROR=ON
endif

GALLERY_DIR ?= build/gallery

.PHONY: deps configure build test play package bench gallery soak asan-test tidy fuzz format clean web web-serve web-test web-bench

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

play: build
	@$(BUILD_DIR)/app/cafe $(ARGS)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: PRESET = release
bench: build
	@$(BUILD_DIR)/bench/cafe_bench $(BENCH_ARGS)

# A million monkey events over ten seeds, a thousand SIGKILLs of a playing game on one data folder,
# a full disk (a small tmpfs, when it can be mounted) and two games started at once on one folder;
# prints one summary line (long: not part of CI).
soak: PRESET = release
soak: build
	@$(BUILD_DIR)/app/cafe_soak --cafe $(BUILD_DIR)/app/cafe --dir $(BUILD_DIR)/soak $(SOAK_ARGS)

# Every screen and window drawn offscreen in Russian and English at four screen shapes (three phones
# and a sideways desktop window), with an index.html showing them side by side (open
# $(GALLERY_DIR)/index.html).
gallery: build
	@rm -rf $(GALLERY_DIR)
	@$(BUILD_DIR)/app/cafe_gallery $(GALLERY_DIR) --jobs $(JOBS) $(GALLERY_ARGS)

# A balance study: 1,000 simulated players for 30 days each with the built-in values, on JOBS worker
# processes; writes build/release/lab/players.jsonl and report.html (opens nothing). LAB_ARGS adds
# flags, e.g. LAB_ARGS="--tuning my.json" or "--compare a.json b.json".
lab: PRESET = release
lab: build
	@$(BUILD_DIR)/app/cafe-lab --players 1000 --days 30 --jobs $(JOBS) --out $(BUILD_DIR)/lab $(LAB_ARGS)
	@echo "report: $(BUILD_DIR)/lab/report.html"

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# clang-tidy's checks (.clang-tidy) over the project's own sources; CI fails on any finding.
tidy: deps
	@JOBS=$(JOBS) bash scripts/tidy.sh

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS (default 60); see scripts/fuzz.sh.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@bash scripts/fuzz.sh

format:
	@find engine framework gameplay screens progression services effects scene app tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

# The browser build (emscripten, from Debian): build/web/ holds the page, cafe.js, cafe.wasm and
# cafe.data. SDL2, SDL2_ttf, FreeType and SQLite are compiled for it once from Debian's source
# packages into build/web-libs/. WEB_JOBS (default 4) bounds the compile jobs.
WEB_JOBS ?= 4
WEB_PORT ?= 8080
# Emscripten's tools need Debian's node modules; its fetch-less test runs need the flag.
WEB_ENV := NODE_PATH=/usr/share/nodejs

web:
	@bash scripts/install-web-deps.sh
	@bash scripts/build-web-libs.sh build/web-libs $(WEB_JOBS)
	@$(WEB_ENV) emcmake cmake -S web -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build build/web-cmake -j $(WEB_JOBS)

web-serve:
	@test -f build/web/index.html || $(MAKE) --no-print-directory web
	@node web/serve.js build/web $(WEB_PORT)

# The web unit tests under node and the browser test in headless Chromium.
web-test: web
	@$(WEB_ENV) NODE_OPTIONS=--no-experimental-fetch ctest --test-dir build/web-cmake --output-on-failure -j 2

# Load times, frame times and the transfer size in headless Chromium (docs/PERFORMANCE.md, "Web").
web-bench: web
	@node web/test/web-bench.js build/web

clean:
	rm -rf build

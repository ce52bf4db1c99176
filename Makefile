# The two commands of the README: `make play` and `make test`. Each installs what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
CMAKE_FLAGS :=
ifeq ($(CI),true)
CMAKE_FLAGS += -DCAFE_WERROR=ON
endif

.PHONY: deps configure build test play bench asan-test fuzz format clean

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

bench: PRESET = release
bench: build
	@$(BUILD_DIR)/bench/cafe_bench $(BENCH_ARGS)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS (default 60); see scripts/fuzz.sh.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@bash scripts/fuzz.sh

format:
	@find engine framework gameplay screens progression services effects scene app tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build

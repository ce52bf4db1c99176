# The two commands of the README: `make play` and `make test`. Each installs what is missing first.
# `make package` builds the desktop package (build/release/cafe_<version>_<arch>.deb).
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
CMAKE_FLAGS :=
ifeq ($(CI),true)
CMAKE_FLAGS += -DCAFE_WERROR=ON
endif

.PHONY: deps configure build test play package bench soak asan-test tidy format clean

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

# A million monkey events over ten seeds, then a thousand SIGKILLs of a playing game on one data
# folder; prints one summary line (long: not part of CI).
soak: PRESET = release
soak: build
	@$(BUILD_DIR)/app/cafe_soak --cafe $(BUILD_DIR)/app/cafe --dir $(BUILD_DIR)/soak $(SOAK_ARGS)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# clang-tidy's checks (.clang-tidy) over the project's own sources; CI fails on any finding.
tidy: deps
	@JOBS=$(JOBS) bash scripts/tidy.sh

format:
	@find engine framework gameplay screens progression services effects scene app tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build

# make run: installs what is missing, builds, and starts the program.
# make test: installs what is missing, builds with sanitizers, runs every test and the fuzzer.
# make bench: builds optimised and runs the benchmarks.

BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test fuzz bench install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/release/build.ninja: | deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON

build: deps $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

run: build
	$(BUILD)/release/app/orvanta-updater

test: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_SANITIZE=ON -DORVANTA_WERROR=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

fuzz: deps
	cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DORVANTA_FUZZ_ONLY=ON -DORVANTA_WERROR=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	scripts/run-fuzzer $(BUILD)/fuzz/tests/fuzz/fuzz_hex_reader $(FUZZ_SECONDS)
	scripts/run-fuzzer $(BUILD)/fuzz/tests/fuzz/fuzz_hex_file $(FUZZ_SECONDS)

bench: build
	scripts/run-benchmarks $(BUILD)/release
	scripts/measure-window $(BUILD)/release/app/orvanta-updater

install: build
	cmake --install $(BUILD)/release

clean:
	rm -rf $(BUILD)

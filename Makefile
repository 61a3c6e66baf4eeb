# make run: installs what is missing, builds, and starts the program.
# make test: installs what is missing, builds with sanitizers, runs every test (those that run
#            threads also under ThreadSanitizer) and the fuzzer, then builds the Debian package
#            and checks it.
# make bench: builds optimised with the benchmarks, and runs them.
# make package: builds the release and the Debian package, build/release/orvanta-updater_*.deb.
# make install: builds the release and installs it (as root), where the package puts its files.
# make fuzz: fuzzes the HEX reader for FUZZ_SECONDS with the system's clang.
# make web: builds the browser page into build/web.
# Each target installs the Debian packages it needs first.

BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
# A test without a time limit of its own fails after this many seconds, instead of holding CI.
TEST_TIMEOUT ?= 300

# The clang the system has, for the fuzzer: clang++, or the newest clang++-N.
CLANGXX ?= $(shell command -v clang++ 2>/dev/null || ls /usr/bin/clang++-[0-9]* 2>/dev/null | sort -V | tail -n 1)
# The prefix is the package's, so that `make install` puts every file where the package does.
RELEASE = cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DORVANTA_BUILD_TESTS=OFF

.PHONY: all build run test test-threads test-web format-check fuzz bench install package check-package web clean

all: build

build:
	@scripts/install-deps build
	$(RELEASE) -DORVANTA_BUILD_BENCH=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

run: build
	$(BUILD)/release/app/orvanta-updater

TEST_CONFIGURE = cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_SANITIZE=address -DORVANTA_WERROR=ON

test:
	@scripts/install-deps test
	$(MAKE) --no-print-directory format-check
	$(TEST_CONFIGURE)
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-threads
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory check-package

# The tests that run threads (the command line's and the bootloader link's), under ThreadSanitizer.
test-threads:
	@scripts/install-deps test
	cmake -S . -B $(BUILD)/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_SANITIZE=thread -DORVANTA_WERROR=ON -DORVANTA_BUILD_APP=OFF
	cmake --build $(BUILD)/tsan -j $(JOBS) --target cli_tests bootloader_tests
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) \
	  -L '^(cli|bootloader)_tests$$'

# The page's tests: its WebAssembly in Node over a stand-in WebHID, and the page in Chromium,
# beside the native tools of the test build.
test-web:
	@scripts/install-deps test
	$(MAKE) --no-print-directory web
	$(TEST_CONFIGURE) >/dev/null
	cmake --build $(BUILD)/test -j $(JOBS) --target orvanta-flash orvanta-flash-sim
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	ORVANTA_PAGE=$(abspath $(BUILD))/web ORVANTA_FLASH=$(abspath $(BUILD))/test/cli/orvanta-flash \
	  ORVANTA_FLASH_SIM=$(abspath $(BUILD))/test/tests/orvanta-flash-sim \
	  timeout $(TEST_TIMEOUT) node --test tests/web/reader.test.mjs tests/web/update.test.mjs tests/web/page.test.mjs

# The browser page, in $(BUILD)/web: a static folder for any HTTPS server.
web:
	@scripts/install-deps web
	scripts/build-web $(BUILD)

# Every C++ file as .clang-format lays it out.
format-check:
	@scripts/install-deps test
	scripts/check-format

fuzz:
	@scripts/install-deps fuzz
	cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=$(CLANGXX) -DORVANTA_FUZZ_ONLY=ON -DORVANTA_WERROR=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	scripts/run-fuzzer $(BUILD)/fuzz/tests/fuzz/fuzz_hex_reader $(FUZZ_SECONDS)
	scripts/run-fuzzer $(BUILD)/fuzz/tests/fuzz/fuzz_hex_file $(FUZZ_SECONDS)

bench:
	@scripts/install-deps bench
	$(RELEASE) -DORVANTA_BUILD_BENCH=ON
	cmake --build $(BUILD)/release -j $(JOBS)
	scripts/build-web $(BUILD)
	scripts/run-benchmarks $(BUILD)/release
	scripts/measure-window $(BUILD)/release

install: build
	cmake --install $(BUILD)/release

package:
	@scripts/install-deps package
	$(MAKE) --no-print-directory build
	cd $(BUILD)/release && cpack -G DEB

check-package: package
	@scripts/install-deps test
	scripts/check-package $(BUILD)/release

clean:
	rm -rf $(BUILD)

# Front door: `make` builds the Release programs, `make test` builds and runs every test
# in a Release build, under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# threaded tests under ThreadSanitizer.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all test test-release test-asan test-tsan clean

all:
	$(CMAKE) -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF
	$(CMAKE) --build build/release -j $(JOBS)

test: test-release test-asan test-tsan

test-release:
	$(CMAKE) -S . -B build/test-release -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build/test-release -j $(JOBS)
	cd build/test-release && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B build/test-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined
	$(CMAKE) --build build/test-asan -j $(JOBS)
	cd build/test-asan && ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build/test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread
	$(CMAKE) --build build/test-tsan -j $(JOBS)
	cd build/test-tsan && ctest --output-on-failure -j $(JOBS) -L threads --no-tests=ignore

clean:
	rm -rf build

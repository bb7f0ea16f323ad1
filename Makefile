# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find console dialogue expansion platform tests bench -name '*.cpp' -o -name '*.h')

.PHONY: run test build format check-format clean web

run: build/run/klasmata
	./build/run/klasmata

build/run/klasmata: FORCE
	cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKLASMATA_TESTS=OFF >/dev/null
	cmake --build build/run -j $(JOBS) --target klasmata

test: check-format
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build/debug -j $(JOBS)
	cd build/debug && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKLASMATA_SANITIZE=ON >/dev/null
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/release -j $(JOBS)

# The program in a web page: one self-contained file, build/web/klasmata.html.
web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DKLASMATA_TESTS=OFF >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web -j $(JOBS)

format:
	clang-format -i $(SOURCES)

check-format:
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build

FORCE:

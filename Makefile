# The two commands of the README, `make run` and `make test`; and
# `make install` (PREFIX, DESTDIR) for a user or a packager.
SHELL := bash
.SHELLFLAGS := -eo pipefail -c
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find console dialogue expansion platform tests bench -name '*.cpp' -o -name '*.h')

# Every build that `make test` makes: warnings are errors.
CHECKED = -DKLASMATA_WERROR=ON
TESTED = $(CHECKED) -DKLASMATA_TESTS=ON -DKLASMATA_BENCHMARKS=ON
SUMMARY = build/make-test.summary

# $(call build,FOLDER,SETTINGS[,TARGET]): configures and builds FOLDER; the
# build's output goes to FOLDER/build.log and is shown only when it fails.
build = cmake -S . -B $(1) $(2) >/dev/null && \
  { cmake --build $(1) -j $(JOBS) $(if $(3),--target $(3)) >$(1)/build.log 2>&1 || \
    { cat $(1)/build.log; echo "make test: the build in $(1) failed"; exit 1; }; }
# $(call tests,FOLDER,NAME): runs FOLDER's tests and adds "NAME PASSED/RUN" to
# the summary, from ctest's JUnit report.
tests = (cd $(1) && ctest --output-on-failure --progress -j $(JOBS) --output-junit ctest.xml) && \
  awk -F'"' '/^\ttests=/ { total = $$2 } /^\tfailures=/ { failed = $$2 } /^\tskipped=/ { skipped = $$2 } \
    /^\t>/ { exit } END { printf "$(2) %d/%d%s\n", total - failed - skipped, total - skipped, \
          skipped ? " (" skipped " skipped)" : "" }' $(1)/ctest.xml >>$(SUMMARY)

.PHONY: run test install web format check-format clean

run: build/run/klasmata
	./build/run/klasmata

build/run/klasmata: FORCE
	tools/install-deps program
	cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKLASMATA_TESTS=OFF >/dev/null
	cmake --build build/run -j $(JOBS) --target klasmata

install: build/run/klasmata
	DESTDIR='$(DESTDIR)' cmake --install build/run --prefix '$(PREFIX)'

test:
	tools/install-deps program tests web
	@mkdir -p build && : >$(SUMMARY)
	@echo "format: clang-format --dry-run --Werror"
	@clang-format --dry-run --Werror $(SOURCES)
	@echo "format ok" >>$(SUMMARY)
	@echo "build/debug: building, then testing"
	@$(call build,build/debug,-DCMAKE_BUILD_TYPE=Debug $(TESTED))
	@$(call tests,build/debug,debug)
	@echo "build/sanitize: building with AddressSanitizer and UBSan, then testing"
	@$(call build,build/sanitize,-DCMAKE_BUILD_TYPE=Debug -DKLASMATA_SANITIZE=ON $(TESTED))
	@$(call tests,build/sanitize,sanitizer)
	@if grep -q '<testcase name="fuzz_test"[^>]*status="run"' build/sanitize/ctest.xml; then \
	  echo "fuzz 2×$${KLASMATA_FUZZ_SECONDS:-60} s" >>$(SUMMARY); fi
	@echo "build/clang: building the program with clang++"
	@$(call build,build/clang,-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release $(CHECKED),klasmata)
	@echo "clang built" >>$(SUMMARY)
	@echo "build/release: building"
	@$(call build,build/release,-DCMAKE_BUILD_TYPE=Release $(TESTED))
	@echo "release built" >>$(SUMMARY)
	@# The web page: built here where emscripten is installed; its browser
	@# test (tests/web) runs in build/debug's ctest.
	@if command -v emcc >/dev/null; then echo "build/web: building the web page"; \
	  $(MAKE) web >build/web.log 2>&1 || { cat build/web.log; echo "make test: the build in build/web failed"; exit 1; }; \
	  echo "web built" >>$(SUMMARY); else echo "web skipped (no emcc)" >>$(SUMMARY); fi
	@echo "make test: $$(paste -sd, $(SUMMARY) | sed 's/,/, /g')"

# The program in a web page: one self-contained file, build/web/klasmata.html
# (emscripten's optimiser finds acorn through NODE_PATH).
web:
	tools/install-deps program web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release $(CHECKED) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web -j $(JOBS)

format:
	clang-format -i $(SOURCES)

check-format:
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build

FORCE:

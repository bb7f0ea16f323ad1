# The two commands of the README, `make run` and `make test`; plain `make`
# builds the program (build/run) and nothing else; `make install` and
# `make uninstall` (PREFIX, DESTDIR) put it in place and take it away again;
# `make package` and `make dist` make the set to hand on (build/dist).
# Only `make deps` installs Debian packages; run, test, web, package and dist
# call it for what they need.
SHELL := bash
.SHELLFLAGS := -eo pipefail -c
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
# The build that `make` makes and `make install` installs from.
RUN_BUILD ?= build/run
# Where `make package` and `make dist` put their files.
DIST ?= build/dist
# What `make deps` installs for: program, tests, web, package (tools/install-deps).
PURPOSE ?= program
SOURCES = $(shell if [ -e .git ]; then git ls-files '*.cpp' '*.h'; else \
  find console dialogue expansion platform tests bench -name '*.cpp' -o -name '*.h'; fi)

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

.PHONY: all deps run test install uninstall package dist web format check-format clean

all: $(RUN_BUILD)/klasmata

deps:
	tools/install-deps $(PURPOSE)

run:
	$(MAKE) deps PURPOSE=program
	$(MAKE) all
	./$(RUN_BUILD)/klasmata

$(RUN_BUILD)/klasmata: FORCE
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DKLASMATA_TESTS=OFF >/dev/null
	cmake --build $(RUN_BUILD) -j $(JOBS) --target klasmata

# Installs what `make` built, as it is: no package installed, nothing rebuilt.
# cmake keeps the list of the files it installed in install_manifest.txt.
install:
	@[ -x $(RUN_BUILD)/klasmata ] || { echo "make install: nothing built in $(RUN_BUILD); run make first (not as root)"; exit 1; }
	DESTDIR='$(DESTDIR)' cmake --install $(RUN_BUILD) --prefix '$(PREFIX)'

# Removes exactly the files of the last `make install` (its manifest holds
# their paths under DESTDIR, which is given again), and the program's own
# folders (doc, libexec) when they are left empty.
uninstall:
	@[ -f $(RUN_BUILD)/install_manifest.txt ] || { echo "make uninstall: no $(RUN_BUILD)/install_manifest.txt: nothing was installed from here"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  file='$(DESTDIR)'$$file; \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "-- Removing: $$file"; rm -f -- "$$file"; fi; \
	  case "$$file" in */doc/klasmata/* | */libexec/klasmata/* | */share/klasmata/*) \
	    rmdir --ignore-fail-on-non-empty -- "$${file%/*}" ;; esac; \
	done <$(RUN_BUILD)/install_manifest.txt
	rm -f $(RUN_BUILD)/install_manifest.txt

# The Debian package, $(DIST)/klasmata_VERSION_ARCH.deb (debian/, dpkg-buildpackage).
package:
	$(MAKE) deps PURPOSE="program package"
	tools/dist package '$(DIST)'

# The set to hand on: the package, the source tarball, the web page, a
# note on which file is for whom, and SHA256SUMS of them all.
dist: package web
	tools/dist source '$(DIST)'
	cp build/web/klasmata.html doc/README-dist.txt '$(DIST)/'
	tools/dist sums '$(DIST)'
	@ls -l '$(DIST)'

test:
	$(MAKE) deps PURPOSE="program tests web package"
	@mkdir -p build && : >$(SUMMARY)
	@echo "format: clang-format --dry-run --Werror"
	@clang-format --dry-run --Werror $(SOURCES)
	@echo "format ok" >>$(SUMMARY)
	@echo "js: tsc --strict, eslint and prettier over the page's JavaScript (tests/web/check_js.sh)"
	@tests/web/check_js.sh
	@echo "js ok" >>$(SUMMARY)
	@echo "build/debug: building, then testing"
	@$(call build,build/debug,-DCMAKE_BUILD_TYPE=Debug $(TESTED))
	@$(call tests,build/debug,debug)
	@echo "build/sanitize: building with AddressSanitizer and UBSan, then testing"
	@$(call build,build/sanitize,-DCMAKE_BUILD_TYPE=Debug -DKLASMATA_SANITIZE=ON $(TESTED))
	@$(call tests,build/sanitize,sanitizer)
	@if grep -q '<testcase name="fuzz_test"[^>]*status="run"' build/sanitize/ctest.xml; then \
	  echo "fuzz 3×$${KLASMATA_FUZZ_SECONDS:-60} s" >>$(SUMMARY); fi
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
	$(MAKE) deps PURPOSE="program web"
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release $(CHECKED) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web -j $(JOBS)

format:
	clang-format -i $(SOURCES)
	tests/web/check_js.sh --write

check-format:
	clang-format --dry-run --Werror $(SOURCES)
	tests/web/check_js.sh

clean:
	rm -rf build

FORCE:

# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Thin wrapper around the CMake presets. Every target first installs whatever
# Debian packages it needs and are missing (scripts/install-deps.sh). On a
# machine without make, ./kestrix.sh TARGET installs make and then runs this.
JOBS ?= $(shell nproc)
DEPS := scripts/install-deps.sh
MAKEFLAGS += --no-print-directory

# The one time that builds stamp into what they make (the commit's time, see
# scripts/source-date-epoch.sh), so that two builds of a commit are identical.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell scripts/source-date-epoch.sh 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

# $(call quietly,COMMANDS,LOG): runs COMMANDS with their output in LOG, which
# is shown only when they fail.
quietly = mkdir -p $(dir $(2)) && { { $(1); } >$(2) 2>&1 || { cat $(2); echo "(log: $(2))"; exit 1; }; }

.PHONY: all help deps build run test test-asan windows test-windows package release check-reproducible \
        bench fuzz format format-check license-check tidy translations clean

all: build

# Every target, with a line on each (kept in kestrix.sh, which works without make).
help:
	@./kestrix.sh help

deps:
	@$(DEPS) build run test

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Only the program and its window module, quietly, then the program.
run:
	@$(DEPS) build run
	@echo "Building kestrix (log: build/make-run.log)"
	@$(call quietly,cmake --preset default && cmake --build --preset default --target kestrix -j $(JOBS),build/make-run.log)
	./build/bin/kestrix

test: format-check license-check build
	ctest --preset default -j $(JOBS)
	$(MAKE) tidy
	$(MAKE) test-asan

# The core library and its unit tests again, under AddressSanitizer and UBSan.
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Kestrix for Windows, cross-built with mingw-w64 against a Qt that
# scripts/build-windows-qt.sh builds once into a cache (about 5 minutes on 15
# cores), which also installs mingw-w64 and Wine. Leaves the portable folder
# build-windows/Kestrix/, its zip and the setup program made with NSIS.
windows:
	@$(DEPS) windows
	KESTRIX_WINDOWS_QT="$$(scripts/build-windows-qt.sh)" cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cmake --build --preset windows --target kestrix_portable kestrix_installer
	@ls -l build-windows/Kestrix-*-windows-x86_64.zip build-windows/Kestrix-*-setup.exe

# The unit and window tests under Wine, headless, and kestrix.exe end to end
# (under an Xvfb of its own).
test-windows: windows
	@$(DEPS) test
	ctest --preset windows -j $(JOBS)

# The Debian package: a second build tree configured as installed software
# under /usr, packed by CPack, then unpacked and checked.
package:
	@$(DEPS) build run package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	rm -f build-package/kestrix_*.deb
	umask 022 && cpack --preset package # the modes of the .deb's own members
	scripts/check-package.sh build-package/kestrix_*_amd64.deb

# dist/: the source tarball (git archive), the .deb and the Windows zip, all
# built from that tarball, and SHA256SUMS. Needs a checkout without changes.
release:
	@$(DEPS) build run package windows
	JOBS=$(JOBS) scripts/release.sh

# The .deb, the Windows zip and the setup program of HEAD, each built twice
# from its tarball in two folders and compared byte for byte (diffoscope explains a difference).
check-reproducible:
	@$(DEPS) build package windows reproducible
	JOBS=$(JOBS) scripts/check-reproducible.sh

bench:
	@$(DEPS) build bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	bench/run-benchmarks.sh build-bench

FUZZ_SECONDS ?= 60
fuzz:
	@$(DEPS) build fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The sources are listed by scripts/source-files.sh: git's tracked files, or
# in an unpacked source tarball the same files on disk.
SOURCES := scripts/source-files.sh

format:
	@$(DEPS) format
	$(SOURCES) '*.cpp' '*.h' | xargs -r clang-format -i

# Fails on any file without its licence and copyright (an SPDX header, or a
# FILE.license beside an image or data file), checked by reuse. Outside a git
# checkout reuse would also read the build folders, so it reads a copy of the
# source files alone.
license-check:
	@$(DEPS) license
	@if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	    reuse lint --quiet || reuse lint; \
	else \
	    tree=$$(mktemp -d) && $(SOURCES) --tree | tar -cf - -T - | tar -xf - -C "$$tree" && \
	    { (cd "$$tree" && { reuse lint --quiet || reuse lint; }); status=$$?; rm -rf "$$tree"; exit $$status; }; \
	fi

# clang-tidy's small set of .clang-tidy over the program's own sources (the
# tests are left to the compiler's warnings), against the default build's
# compile commands. Fails on any finding; prints nothing else.
tidy: build
	@$(DEPS) tidy
	$(SOURCES) 'app/*.cpp' 'common/*.cpp' 'encoding/*.cpp' 'generation/*.cpp' \
	    'listfile/*.cpp' 'listtools/*.cpp' 'platform/*.cpp' 'resources/*.cpp' \
	    'settings/*.cpp' 'ui/*.cpp' 'versioninfo/*.cpp' 'windowsystem/*.cpp' | grep -v '_win\.cpp$$' | \
	    xargs -r -P $(JOBS) -n 1 scripts/tidy-file.sh build

# Fails on any layout difference from .clang-format in the sources.
format-check:
	@$(DEPS) format
	$(SOURCES) '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

# The .ts files of translations/ brought in step with the sources: new texts
# come in unfinished, for the translators (CONTRIBUTING.md, Translations).
translations: deps
	cmake --preset default
	cmake --build --preset default --target kestrix_update_translations

clean:
	rm -rf build build-asan build-bench build-fuzz build-windows build-package build-release build-reproducible

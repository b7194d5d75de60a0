#!/usr/bin/env bash
# What `cmake --install` puts where the Linux screen-saver hosts look, and
# the Debian package that CPack makes of it.
#   install.sh BUILD_DIR
build=$1
source "$(dirname "$0")/lib.sh"

prefix=$scratch/usr
check "cmake --install into a scratch prefix" bash -c "cmake --install '$build' --prefix '$prefix' >'$scratch/log' 2>&1"

expected="bin/gribolin
libexec/xsecurelock/saver_gribolin
share/applications/screensavers/gribolin.desktop
share/man/man6/gribolin.6
share/xscreensaver/config/gribolin.xml"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
check "exactly the expected files are installed" test "$installed" = "$expected"
check "the program and the xsecurelock module are executable" \
  test -x "$prefix/bin/gribolin" -a -x "$prefix/libexec/xsecurelock/saver_gribolin"
check "the installed program is the real one (a bad window id: status 2)" \
  bash -c "'$prefix/bin/gribolin' --window-id zzz 2>/dev/null; test \$? = 2"
check "the module finds the program beside it and starts it hosted" \
  bash -c "XSCREENSAVER_WINDOW=zzz '$prefix/libexec/xsecurelock/saver_gribolin' 2>'$scratch/err'; test \$? = 2 && grep -q XSCREENSAVER_WINDOW '$scratch/err'"

xml=$prefix/share/xscreensaver/config/gribolin.xml
check "the XScreenSaver settings file is well-formed XML" xmllint --noout "$xml"
check "it names the hack gribolin and runs it with --root" \
  test "$(xmllint --xpath 'concat(/screensaver/@name, " ", /screensaver/command/@arg)' "$xml")" = "gribolin --root"

desktop=$prefix/share/applications/screensavers/gribolin.desktop
if command -v desktop-file-validate >/dev/null; then
  check "the .desktop entry is valid" desktop-file-validate "$desktop"
fi
check "it is a screen saver, started hosted" \
  bash -c "grep -qx 'Categories=Screensaver;' '$desktop' && grep -qx 'Exec=gribolin --root' '$desktop'"

man=$prefix/share/man/man6/gribolin.6
check "the man page formats without a warning" bash -c "test -z \"\$(groff -man -Tutf8 -ww -z '$man' 2>&1)\""
check "and tells how to use each host" \
  bash -c "man -l '$man' 2>/dev/null | col -b | grep -q 'XSECURELOCK_SAVER=saver_gribolin' && man -l '$man' 2>/dev/null | col -b | grep -q 'gribolin --root'"

# ---- The Debian package ----
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$scratch/pkg/gribolin_${version}_amd64.deb
check "cpack -G DEB makes gribolin_${version}_amd64.deb" \
  bash -c "cpack -G DEB -B '$scratch/pkg' --config '$build/CPackConfig.cmake' >'$scratch/cpack.log' 2>&1 && test -f '$deb'"
listed=$(dpkg-deb -c "$deb" 2>/dev/null | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
check "it holds exactly the installed files, under /usr" test "$listed" = "$expected"
depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
check "its dependencies are declared ($depends)" \
  bash -c "grep -q 'libqt6widgets6' <<<'$depends' && grep -q 'libqt6gui6' <<<'$depends' && grep -q 'libc6' <<<'$depends'"
check "it is for amd64, section x11" test "$(dpkg-deb -f "$deb" Architecture Section | tr '\n' ' ')" = "Architecture: amd64 Section: x11 "
dpkg-deb -x "$deb" "$scratch/root"
check "the packaged program runs (a bad window id: status 2)" \
  bash -c "'$scratch/root/usr/bin/gribolin' --window-id zzz 2>/dev/null; test \$? = 2"
finish

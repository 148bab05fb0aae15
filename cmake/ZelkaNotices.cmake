# The licence notices of what the programs are built from: the program's own
# licence, then each library that is compiled or linked into them, with the
# copyright file of the Debian package it came from (read on the build
# machine, so the notice names the version really used).
#
#   zelka_write_notices(OUT [WINDOWS])
#
# writes the notices to OUT. WINDOWS adds what only the Windows programs
# carry: the C and C++ runtime of MinGW-w64 and, when ZELKA_WINDOWS_QT is
# set, the Qt that is linked statically into zelka-editor.exe, with the
# Debian source package and the configure line it was built with
# (ZELKA_QT_BUILT_FROM, given by scripts/build-windows.sh).

function(_zelka_package_version package out)
  set(version "")
  find_program(ZELKA_DPKG_QUERY dpkg-query NO_CMAKE_FIND_ROOT_PATH)
  if(ZELKA_DPKG_QUERY)
    execute_process(COMMAND ${ZELKA_DPKG_QUERY} -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(version STREQUAL "")
    set(version "version not known")
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

function(_zelka_notice text_var title package)
  _zelka_package_version(${package} version)
  set(text "${${text_var}}")
  string(APPEND text "\n\n==============================================================================\n")
  string(APPEND text "${title}\n(Debian package ${package}, version ${version})\n")
  string(APPEND text "==============================================================================\n\n")
  set(copyright /usr/share/doc/${package}/copyright)
  if(EXISTS ${copyright})
    file(READ ${copyright} body)
    string(APPEND text "${body}")
  else()
    string(APPEND text "(The copyright file ${copyright} was not on the build machine.)\n")
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(zelka_write_notices out)
  cmake_parse_arguments(ARG "WINDOWS" "" "" ${ARGN})
  set(text "ZelkaEditor ${PROJECT_VERSION}: zelka-editor, zelka and the Zelka Track add-on for Blender
Copyright (C) the ZelkaEditor developers

This program is free software: you can redistribute it and/or modify it
under the terms of the GNU General Public License as published by the Free
Software Foundation, either version 3 of the License, or (at your option)
any later version (SPDX: GPL-3.0-or-later).

This program is distributed in the hope that it will be useful, but WITHOUT
ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS
FOR A PARTICULAR PURPOSE. See the GNU General Public License for more
details: the file LICENSE (COPYING.txt in the Windows ZIP) holds its text.

The programs are built with the libraries below; each comes with its own
licence, given in full after its name.")
  _zelka_notice(text "TinyGLTF: glTF reading and writing, compiled into both programs" libtinygltf-dev)
  _zelka_notice(text "JSON for Modern C++ (nlohmann-json): compiled into both programs" nlohmann-json3-dev)
  _zelka_notice(text "stb (stb_image, stb_image_write): compiled into both programs" libstb-dev)
  if(ARG_WINDOWS)
    if(ZELKA_WINDOWS_QT)
      set(built_from "${ZELKA_QT_BUILT_FROM}")
      if(built_from STREQUAL "")
        set(built_from "Debian's qt6-base source package (version and configure line not given to this build)")
      endif()
      string(APPEND text "\n\n==============================================================================
Qt 6 (Qt Base): linked statically into zelka-editor.exe
==============================================================================

zelka-editor.exe contains the Qt libraries under the GNU Lesser General
Public License version 3 (LGPL-3.0; its text is in LGPL-3.txt, and it builds
on the GNU GPL version 3 in COPYING.txt). The Qt in it was built from
${built_from}.
The source of that Qt is Debian's source package of that name and version
(apt-get source); the source of zelka-editor.exe, and the build scripts that
make it (scripts/build-qt-windows.sh, scripts/build-windows.sh), are
available under the GPL, so that zelka-editor.exe can be built again against
a changed Qt. Qt's own copyright file, with the libraries it bundles
(FreeType, HarfBuzz, libpng, zlib, PCRE2 and others), follows.
")
      _zelka_notice(text "Qt 6 copyright file" libqt6core6)
    endif()
    _zelka_notice(text "MinGW-w64 runtime: linked statically into every .exe" mingw-w64-x86-64-dev)
    _zelka_notice(text "GCC runtime (libstdc++, libgcc; GPL-3.0 with the GCC Runtime Library Exception): linked statically into every .exe"
                  gcc-mingw-w64-base)
  else()
    string(APPEND text "\n\nzelka-editor links Qt 6 (LGPL-3.0), OpenGL and GLU dynamically from the\nsystem's packages, which carry their own notices.\n")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

#!/usr/bin/env bash
# The build's layer check on scratch projects: a logic library that links Qt Widgets (directly,
# through another library, or privately) fails the configuration with the chain of links; one that
# includes a Widgets header by its module folder (which the Qt include root on the path would find)
# fails the configuration; one that includes a Widgets header without linking Widgets fails to build;
# a clean logic library and a windows' library that links Widgets configure and build.
set -uo pipefail
source_dir=$1
cmake=${2:-cmake}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# case name | the logic library's links | its source's include | expected: configure, build or ok | text the failure shows
# | the logic function's statement
cases=(
  "direct|Qt6::Widgets|QString|configure|logic links Qt Widgets (logic -> Qt6::Widgets)"
  "through a helper|helper|QString|configure|logic links Qt Widgets (logic -> helper -> Qt6::Widgets)"
  "private link|PRIVATE Qt6::Widgets|QString|configure|logic links Qt Widgets (logic -> Qt6::Widgets)"
  "print support|Qt6::PrintSupport|QString|configure|logic -> Qt6::PrintSupport -> Qt6::Widgets"
  "header without the link|Qt6::Gui|QWidget|build|QWidget"
  "widgets header by its folder|Qt6::Gui|QtWidgets/QMessageBox|configure|logic includes a header of Qt Widgets or Qt PrintSupport|QMessageBox::information(nullptr, QString(), QString());"
  "clean|Qt6::Gui|QString|ok|"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name links include expected text call <<<"$entry"
  project="$scratch/${name// /_}"
  mkdir -p "$project/src/logic" "$project/src/logic/ui" "$project/src/helper"
  cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
add_subdirectory(src/helper)
add_subdirectory(src/logic)
add_subdirectory(src/logic/ui)
include(${source_dir}/cmake/LayerCheck.cmake)
kovra_check_layers(DIRS helper logic logic/ui WINDOWS helper)
CMAKE
  echo "#include <QWidget>
int helper() { return 1; }" >"$project/src/helper/helper.cpp"
  echo "add_library(helper STATIC helper.cpp)
target_link_libraries(helper PUBLIC Qt6::Widgets)" >"$project/src/helper/CMakeLists.txt"
  echo "#include <$include>
int logic() { ${call:-} return 2; }" >"$project/src/logic/logic.cpp"
  echo "add_library(logic STATIC logic.cpp)
target_link_libraries(logic $([[ $links == PRIVATE* ]] || echo PUBLIC) $links)" >"$project/src/logic/CMakeLists.txt"
  echo "#include <QWidget>
int window() { return 3; }" >"$project/src/logic/ui/window.cpp"
  echo "add_library(logic_ui STATIC window.cpp)
target_link_libraries(logic_ui PUBLIC logic Qt6::Widgets)" >"$project/src/logic/ui/CMakeLists.txt"

  configured=1
  "$cmake" -S "$project" -B "$project/build" -G Ninja >"$project/configure.log" 2>&1 || configured=0
  built=0
  if [[ $configured == 1 ]] && "$cmake" --build "$project/build" >"$project/build.log" 2>&1; then
    built=1
  fi
  case $expected in
    configure)
      [[ $configured == 0 ]] || fail "$name: configured"
      grep -qF -- "$text" <(tr -s ' \n' ' ' <"$project/configure.log") || fail "$name: configure log lacks '$text'"
      ;;
    build)
      [[ $configured == 1 ]] || fail "$name: did not configure: $(tail -5 "$project/configure.log")"
      [[ $built == 0 ]] || fail "$name: built"
      grep -qF -- "$text" "$project/build.log" || fail "$name: build log lacks '$text'"
      ;;
    ok)
      [[ $configured == 1 && $built == 1 ]] || fail "$name: configured $configured, built $built: $(tail -5 "$project/configure.log")"
      ;;
  esac
done
[[ $failures == 0 ]] && echo "all cases passed"
exit $((failures > 0))

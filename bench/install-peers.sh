#!/usr/bin/env bash
# Installs what bench/run needs when the machine lacks it: the build tools
# and the peer libraries' Debian -dev packages (as root, or through sudo).
# Does nothing when all is present.
set -euo pipefail

has_module() { pkg-config --exists "$1" 2>/dev/null; }

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v git >/dev/null || need+=(git)
command -v pkg-config >/dev/null || need+=(pkg-config)
has_module pugixml || need+=(libpugixml-dev)
has_module tinyxml2 || need+=(libtinyxml2-dev)
has_module libxml-2.0 || need+=(libxml2-dev)
has_module expat || need+=(libexpat1-dev)
has_module xerces-c || need+=(libxerces-c-dev)
[ -e /usr/include/rapidxml/rapidxml.hpp ] || need+=(librapidxml-dev)

if [ ${#need[@]} -gt 0 ]; then
  echo "install-peers: installing ${need[*]}" >&2
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq "${need[@]}"
fi

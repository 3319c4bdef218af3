#!/usr/bin/env bash
# Installs the peer libraries and Google Benchmark for bench/ (Debian, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq libbenchmark-dev libpugixml-dev libtinyxml2-dev librapidxml-dev \
  libxml2-dev libexpat1-dev libxerces-c-dev pkg-config

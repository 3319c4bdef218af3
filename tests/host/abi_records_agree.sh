#!/usr/bin/env bash
# The two ABI records (read from a g++ build and from a clang build) say the
# same of everything both compilers describe alike: each class's size, each
# data member's offset, and which virtual operation each slot past the
# destructors holds. Only the destructors' entries may differ, so a change
# of the interface recorded from one compiler alone fails here.
#   abi_records_agree.sh RECORD RECORD
set -euo pipefail
layout() {
  awk '
    /<class-decl / && /size-in-bits=/ && !/is-declaration-only/ {
      match($0, /name=.[^'"'"']*/); cls = substr($0, RSTART + 6, RLENGTH - 6)
      match($0, /size-in-bits=.[0-9]*/); print cls " size " substr($0, RSTART + 14, RLENGTH - 14)
    }
    /<data-member / { match($0, /layout-offset-in-bits=.[0-9]*/); offset = substr($0, RSTART + 23, RLENGTH - 23); member = 1 }
    member && /<var-decl / {
      match($0, /name=.[^'"'"']*/); print cls "." substr($0, RSTART + 6, RLENGTH - 6) " at " offset; member = 0
    }
    /<member-function / { slot = ""; if (!/destructor=/ && match($0, /vtable-offset=.[0-9]+/)) slot = substr($0, RSTART + 15, RLENGTH - 15) }
    slot != "" && /<function-decl / {
      match($0, /mangled-name=.[^'"'"']*/); print cls " slot " slot " " substr($0, RSTART + 14, RLENGTH - 14); slot = ""
    }
  ' "$1" | sort -u
}
first=$(layout "$1")
second=$(layout "$2")
if [ -z "$first" ] || [ "$(wc -l <<<"$first")" -lt 10 ]; then
  echo "FAIL: $1 gave almost nothing to compare:"
  echo "$first"
  exit 1
fi
if [ "$first" != "$second" ]; then
  echo "FAIL: the records disagree ($1 <, $2 >):"
  diff <(echo "$first") <(echo "$second") || true
  exit 1
fi
echo "$(wc -l <<<"$first") sizes, offsets and slots alike"

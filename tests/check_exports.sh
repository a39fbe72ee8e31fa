#!/usr/bin/env bash
# The module's dynamic symbol table must hold the five C entry points, the
# document's vtable and type information, and members of the three exported
# classes; nothing else (no glTF library, JSON, stb, standard library or host symbol).
# With OVRA_OBJDUMP (a PE objdump), the module is a Windows DLL and its export
# table is read instead.
set -euo pipefail
module=$1
if [ -n "${OVRA_OBJDUMP:-}" ]; then
  # The names of the table between its heading and the blank line after it.
  symbols=$("$OVRA_OBJDUMP" -p "$module" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | c++filt)
  [ -n "$symbols" ] || { echo "no export table in $module" >&2; exit 1; }
else
  symbols=$(nm -D --defined-only -C "$module" | cut -d' ' -f3-)
fi
status=0
required=(OVRAGLTFLoader OVRAGLTFUnloader OVRAGLTFCreateReadDocument OVRAGLTFCreateWriteDocument
          VELMORAN_KOBA2_INTERNAL_OVRAGLTFBase "vtable for OVRAGLTFDocument" "typeinfo for OVRAGLTFDocument")
for name in "${required[@]}"; do
  grep -qxF "$name" <<<"$symbols" || { echo "missing export: $name" >&2; status=1; }
done
allowed='^(OVRAGLTF(Loader|Unloader|CreateReadDocument|CreateWriteDocument)|VELMORAN_KOBA2_INTERNAL_OVRAGLTFBase|(vtable|typeinfo|typeinfo name) for OVRAGLTF(Document|Utilities|OptionDoc)|OVRAGLTF(Document|Utilities|OptionDoc)::[^:].*)$'
unexpected=$(grep -vE "$allowed" <<<"$symbols" || true)
if [ -n "$unexpected" ]; then
  echo "unexpected exports:" >&2
  echo "$unexpected" >&2
  status=1
fi
exit $status

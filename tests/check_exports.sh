#!/usr/bin/env bash
# The module's dynamic symbol table must hold the five C entry points, the
# document's vtable and type information, and members of the three exported
# classes; nothing else (no glTF library, JSON, stb, standard library or host symbol).
set -euo pipefail
module=$1
symbols=$(nm -D --defined-only -C "$module" | cut -d' ' -f3-)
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

/*
 * Assignment copies nothing and Init does nothing, so neither changes any state.
 */
#include "OVRAGLTFOptionDoc.h"

OVRAGLTFOptionDoc& OVRAGLTFOptionDoc::operator=(const OVRAGLTFOptionDoc&) { return *this; }
OVRAGLTFOptionDoc& OVRAGLTFOptionDoc::operator=(OVRAGLTFOptionDoc&&) { return *this; }

void OVRAGLTFOptionDoc::Init() {}

// The Variant run time the host gives compiled scripts: Variants are
// script objects (the engine's object header and reference counts) of a
// class of the host's own, holding one value of a plain type, a string or
// an object; the entries convert, compare and combine them.
#pragma once

namespace standin {

// The entry of that link name; null when it is no Variant entry.
void* FindVariantEntry(const char* linkName);

}  // namespace standin

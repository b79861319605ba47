// The vDSO's clock_gettime, found through the auxiliary vector and the
// vDSO's own symbol table.
#include "standin/win32/CoarseClock.h"

#include <elf.h>
#include <sys/auxv.h>

#include <cstring>

namespace win32standin {
namespace {

constexpr char kVdsoClockName[] = "__vdso_clock_gettime";

// The address of a vDSO symbol, or null; the vDSO is an ELF image whose
// dynamic section gives its symbol, string and hash tables.
void* FindVdsoSymbol(const char* name) {
    const uintptr_t base = getauxval(AT_SYSINFO_EHDR);
    if (base == 0) return nullptr;
    const auto* header = reinterpret_cast<const Elf32_Ehdr*>(base);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS32)
        return nullptr;
    const auto* segments = reinterpret_cast<const Elf32_Phdr*>(base + header->e_phoff);
    uintptr_t bias = 0;
    bool biasFound = false;
    const Elf32_Dyn* dynamic = nullptr;
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && !biasFound) {
            bias = base + segments[i].p_offset - segments[i].p_vaddr;
            biasFound = true;
        } else if (segments[i].p_type == PT_DYNAMIC) {
            dynamic = reinterpret_cast<const Elf32_Dyn*>(base + segments[i].p_offset);
        }
    }
    if (!biasFound || dynamic == nullptr) return nullptr;
    const Elf32_Sym* symbols = nullptr;
    const char* strings = nullptr;
    const Elf32_Word* hash = nullptr;
    for (; dynamic->d_tag != DT_NULL; ++dynamic) {
        const uintptr_t at = dynamic->d_un.d_ptr + bias;
        if (dynamic->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const Elf32_Sym*>(at);
        if (dynamic->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(at);
        if (dynamic->d_tag == DT_HASH) hash = reinterpret_cast<const Elf32_Word*>(at);
    }
    if (symbols == nullptr || strings == nullptr || hash == nullptr) return nullptr;
    const Elf32_Word symbolCount = hash[1];  // the chain count of the hash table
    for (Elf32_Word i = 0; i < symbolCount; ++i) {
        const Elf32_Sym& symbol = symbols[i];
        if (symbol.st_shndx == SHN_UNDEF || ELF32_ST_TYPE(symbol.st_info) != STT_FUNC) continue;
        if (std::strcmp(strings + symbol.st_name, name) == 0)
            return reinterpret_cast<void*>(bias + symbol.st_value);
    }
    return nullptr;
}

}  // namespace

VdsoClockGetTime FindVdsoClock() {
    return reinterpret_cast<VdsoClockGetTime>(FindVdsoSymbol(kVdsoClockName));
}

}  // namespace win32standin

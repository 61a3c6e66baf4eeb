// Sha256 in the page: the browser hashes the file and the image itself, after the reading, with
// SubtleCrypto (web/src/orvanta-core.js), faster than any hash in WebAssembly. The reader's own
// hash is left empty.
#include "firmware/Sha256.h"

namespace orvanta {

struct Sha256::Context {};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t>) {}

std::string Sha256::hex() { return {}; }

std::string sha256Hex(std::span<const std::uint8_t>) { return {}; }

}  // namespace orvanta

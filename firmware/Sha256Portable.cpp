// Sha256 where nettle is not there (the page's WebAssembly): the portable implementation.
#include "PortableSha256.h"
#include "Sha256.h"

namespace orvanta {

struct Sha256::Context {
    PortableSha256 state;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) { context_->state.update(bytes); }

std::string Sha256::hex() { return hexDigits(context_->state.digest()); }

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.hex();
}

}  // namespace orvanta

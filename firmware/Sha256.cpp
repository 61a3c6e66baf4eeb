#include "Sha256.h"

#include <nettle/sha2.h>

namespace orvanta {

// nettle rather than a larger library: it needs no set-up at start, which a one-shot --check
// would pay for on every run.
struct Sha256::Context {
    sha256_ctx state;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) { sha256_init(&context_->state); }

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
    sha256_update(&context_->state, bytes.size(), bytes.data());
}

std::string Sha256::hex() {
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context_->state, sizeof digest, digest);
    return hexDigits(digest);
}

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.hex();
}

}  // namespace orvanta

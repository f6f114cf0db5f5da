#include "shared_signin/transfer_crypto.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/dh.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>

#include <climits>

namespace shared_signin {
namespace {

constexpr std::size_t prime_bytes = 128;
constexpr std::size_t aes_bytes = 16;
constexpr char exchange_failed[] = "the credential store's key exchange failed";
constexpr char invalid_public_key[] = "the credential store sent an invalid public key";
constexpr char undecryptable[] = "the credential store sent a secret that cannot be decrypted";

// The error; OpenSSL's queue is emptied, so that what failed here is not reported later by another
// user of the library in this process (the HTTP client).
std::unexpected<std::string> failure(const char* text) {
    ERR_clear_error();
    return std::unexpected<std::string>(text);
}

template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Bignum = std::unique_ptr<BIGNUM, Freer<BN_clear_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Freer<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Freer<OSSL_PARAM_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Kdf = std::unique_ptr<EVP_KDF, Freer<EVP_KDF_free>>;
using KdfCtx = std::unique_ptr<EVP_KDF_CTX, Freer<EVP_KDF_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Freer<EVP_CIPHER_CTX_free>>;

// A DH key of the group from its parameters (p, g) and, for the service's half, its public value.
Pkey group_key(const BIGNUM* public_value) {
    const Bignum p(BN_get_rfc2409_prime_1024(nullptr));
    const Bignum g(BN_new());
    const ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!p || !g || !builder || !BN_set_word(g.get(), 2)) return nullptr;
    if (!OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_P, p.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_G, g.get()))
        return nullptr;
    if (public_value && !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, public_value)) return nullptr;
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    const PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
    EVP_PKEY* key = nullptr;
    const int selection = public_value ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEY_PARAMETERS;
    if (EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) <= 0) return nullptr;
    return Pkey(key);
}

}  // namespace

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    wipe(0);
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    return *this;
}

SecretBytes::~SecretBytes() { wipe(0); }

void SecretBytes::truncate(std::size_t size) {
    if (size >= bytes_.size()) return;
    wipe(size);
    bytes_.resize(size);
}

void SecretBytes::wipe(std::size_t from) {
    if (from < bytes_.size()) OPENSSL_cleanse(bytes_.data() + from, bytes_.size() - from);
}

void TransferKeyExchange::FreeKey::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::expected<TransferKeyExchange, std::string> TransferKeyExchange::start() {
    const Pkey group = group_key(nullptr);
    if (!group) return failure(exchange_failed);
    const PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, group.get(), nullptr));
    EVP_PKEY* generated = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_generate(ctx.get(), &generated) <= 0)
        return failure(exchange_failed);
    TransferKeyExchange exchange;
    exchange.key_.reset(generated);
    BIGNUM* public_value = nullptr;
    if (!EVP_PKEY_get_bn_param(generated, OSSL_PKEY_PARAM_PUB_KEY, &public_value))
        return failure(exchange_failed);
    const Bignum owned(public_value);
    exchange.public_key_.resize(prime_bytes);
    if (BN_bn2binpad(public_value, exchange.public_key_.data(), prime_bytes) != static_cast<int>(prime_bytes))
        return failure(exchange_failed);
    return exchange;
}

std::expected<SecretBytes, std::string> TransferKeyExchange::session_key(
    std::span<const unsigned char> peer_public) const {
    if (peer_public.empty() || peer_public.size() > prime_bytes)
        return failure(invalid_public_key);
    const Bignum value(BN_bin2bn(peer_public.data(), static_cast<int>(peer_public.size()), nullptr));
    if (!value) return failure(exchange_failed);
    const Pkey peer = group_key(value.get());
    if (!peer) return failure(exchange_failed);
    const PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    // The shared secret keeps its leading zeros (as long as the prime), as the service computes it.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_dh_pad(ctx.get(), 1) <= 0)
        return failure(exchange_failed);
    // The peer check refuses values outside 2 .. p-2, which would force a known shared secret.
    if (EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 1) <= 0)
        return failure(invalid_public_key);
    std::size_t length = prime_bytes;
    SecretBytes shared(length);
    if (EVP_PKEY_derive(ctx.get(), shared.data(), &length) <= 0 || length != prime_bytes)
        return failure(exchange_failed);
    return derive_transfer_key(shared.bytes());
}

std::expected<SecretBytes, std::string> derive_transfer_key(std::span<const unsigned char> shared_secret) {
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const KdfCtx ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx || shared_secret.empty()) return failure(exchange_failed);
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(shared_secret.data()),
                                          shared_secret.size()),
        OSSL_PARAM_construct_end()};
    SecretBytes key(aes_bytes);
    if (EVP_KDF_derive(ctx.get(), key.data(), key.size(), params) <= 0) return failure(exchange_failed);
    return key;
}

std::expected<SecretBytes, std::string> decrypt_transfer_secret(const SecretBytes& key,
                                                                std::span<const unsigned char> iv,
                                                                std::span<const unsigned char> ciphertext) {
    if (key.size() != aes_bytes || iv.size() != aes_bytes || ciphertext.empty() || ciphertext.size() % aes_bytes ||
        ciphertext.size() > INT_MAX - aes_bytes)
        return failure(undecryptable);
    const CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !EVP_DecryptInit_ex2(ctx.get(), EVP_aes_128_cbc(), key.data(), iv.data(), nullptr))
        return failure(undecryptable);
    // Room for a whole block more than the input, as the cipher API asks.
    SecretBytes plain(ciphertext.size() + aes_bytes);
    int head = 0, tail = 0;
    if (!EVP_DecryptUpdate(ctx.get(), plain.data(), &head, ciphertext.data(), static_cast<int>(ciphertext.size())) ||
        !EVP_DecryptFinal_ex(ctx.get(), plain.data() + head, &tail))
        return failure(undecryptable);
    plain.truncate(static_cast<std::size_t>(head + tail));
    return plain;
}

}  // namespace shared_signin

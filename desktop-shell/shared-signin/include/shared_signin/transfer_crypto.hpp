// The encrypted transfer session of the Secret Service, "dh-ietf1024-sha256-aes128-cbc-pkcs7": a
// Diffie-Hellman exchange over the 1024-bit MODP group of RFC 2409 (generator 2), the shared secret
// turned into an AES-128 key by HKDF-SHA256 with no salt and empty info, and each secret sent
// AES-128-CBC encrypted with PKCS#7 padding, its IV beside it.
#pragma once
#include <openssl/types.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared_signin {

// Key material or a secret; wiped when it goes, and whenever it is shortened.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : bytes_(size) {}
    explicit SecretBytes(std::span<const unsigned char> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    SecretBytes(SecretBytes&&) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::span<const unsigned char> bytes() const { return bytes_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    void truncate(std::size_t size);

private:
    void wipe(std::size_t from);
    std::vector<unsigned char> bytes_;
};

// Our half of the exchange: a fresh key pair in the group.
class TransferKeyExchange {
public:
    static std::expected<TransferKeyExchange, std::string> start();
    // Our public value, big-endian, as long as the group's prime (128 bytes).
    const std::vector<unsigned char>& public_key() const { return public_key_; }
    // The session's AES key from the service's public value (big-endian); a value outside 2 .. p-2 is refused.
    std::expected<SecretBytes, std::string> session_key(std::span<const unsigned char> peer_public) const;

private:
    struct FreeKey {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, FreeKey> key_;
    std::vector<unsigned char> public_key_;
};

// HKDF-SHA256 of the shared secret, no salt, empty info, 16 bytes out.
std::expected<SecretBytes, std::string> derive_transfer_key(std::span<const unsigned char> shared_secret);

// The plaintext of one secret: AES-128-CBC with a 16-byte IV, PKCS#7 padding checked.
std::expected<SecretBytes, std::string> decrypt_transfer_secret(const SecretBytes& key,
                                                                std::span<const unsigned char> iv,
                                                                std::span<const unsigned char> ciphertext);

}  // namespace shared_signin

/*
 * Checks the transfer cryptography in three stages: deriving a key from a shared secret, agreeing
 * on that key between two exchanges, and decrypting AES-128-CBC messages with such a key. The
 * helpers make their inputs with direct OpenSSL calls, so ciphertexts and values around the
 * group's prime don't depend on the code under test. Refusals matter as much as successes: bad
 * public values must give no key, and every broken ciphertext must give the same message.
 */
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "shared_signin/transfer_crypto.hpp"

using namespace shared_signin;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads two digits at a time, so "8da4" gives 0x8d and 0xa4. An odd last digit is dropped, and a
// pair that holds no number makes std::stoi throw.
Bytes from_hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What the service sends: AES-128-CBC of the plaintext, with PKCS#7 padding or (to make a bad one) none.
Bytes encrypt(const Bytes& key, const Bytes& iv, const Bytes& plain, bool pad = true) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, EVP_aes_128_cbc(), key.data(), iv.data(), nullptr);
    // Without padding the final step accepts whole blocks only, so callers that pass false must
    // supply a multiple of 16 bytes.
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    // Padding adds 1 to 16 bytes: 15 bytes of text become 16, and 16 become 32.
    Bytes out(plain.size() + 16);
    int head = 0, tail = 0;
    EVP_EncryptUpdate(ctx, out.data(), &head, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + head, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(head + tail);
    return out;
}

// The group's prime plus a small offset, big-endian in 128 bytes.
Bytes prime_plus(int offset) {
    BIGNUM* p = BN_get_rfc2409_prime_1024(nullptr);
    // The word argument is unsigned, so the sign of the offset picks the operation: -2 subtracts
    // 2.
    if (offset < 0) BN_sub_word(p, -offset);
    else BN_add_word(p, offset);
    Bytes out(128);
    BN_bn2binpad(p, out.data(), 128);
    BN_free(p);
    return out;
}

TEST(TransferCrypto, KeyIsHkdfSha256WithoutSaltOrInfo) {
    // RFC 5869, test case 3 (SHA-256, no salt, no info): the key is the first 16 bytes of its OKM.
    const auto key = derive_transfer_key(Bytes(22, 0x0b));
    ASSERT_TRUE(key) << key.error();
    // A shorter HKDF output is a prefix of a longer one, which is why a longer published vector
    // can check a 16-byte key.
    EXPECT_EQ(Bytes(key->bytes().begin(), key->bytes().end()), from_hex("8da4e775a563c18f715f802a063c5a31"));
    EXPECT_FALSE(derive_transfer_key({}));
}

TEST(TransferCrypto, BothSidesOfTheExchangeAgree) {
    auto ours = TransferKeyExchange::start();
    auto theirs = TransferKeyExchange::start();
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->public_key().size(), 128u);
    // A fixed private value would still let both sides agree, so the two public values must
    // differ.
    EXPECT_NE(ours->public_key(), theirs->public_key());
    const auto a = ours->session_key(theirs->public_key());
    const auto b = theirs->session_key(ours->public_key());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 16u);
    EXPECT_EQ(Bytes(a->bytes().begin(), a->bytes().end()), Bytes(b->bytes().begin(), b->bytes().end()));

    // A public value with its leading zeros left off is the same number.
    Bytes short_form = theirs->public_key();
    // 129 bytes now: still the same number, yet refused for its length alone.
    short_form.insert(short_form.begin(), 0);
    EXPECT_FALSE(ours->session_key(short_form)) << "longer than the prime";
    // Undoes the insert, then strips zeros the value has by itself. Only about one run in 256 has
    // any, and otherwise the full 128 bytes are tried again.
    short_form.erase(short_form.begin());
    while (!short_form.empty() && short_form.front() == 0) short_form.erase(short_form.begin());
    const auto c = ours->session_key(short_form);
    ASSERT_TRUE(c);
    EXPECT_EQ(Bytes(a->bytes().begin(), a->bytes().end()), Bytes(c->bytes().begin(), c->bytes().end()));
}

TEST(TransferCrypto, PublicValuesThatForceAKnownSecretAreRefused) {
    auto ours = TransferKeyExchange::start();
    ASSERT_TRUE(ours);
    // 0 and 1 stay themselves under any private exponent, and p-1 can only give 1 or p-1. Modulo
    // p, the values p and p+1 are 0 and 1 again, and 128 bytes of 0xff exceed the prime.
    const Bytes refused[] = {{},           {0},           {1},           Bytes(128, 0),
                             prime_plus(-1), prime_plus(0), prime_plus(1), Bytes(128, 0xff)};
    for (const auto& value : refused) EXPECT_FALSE(ours->session_key(value)) << value.size();
    // 2 and p-2 are the ends of the accepted range.
    EXPECT_TRUE(ours->session_key(Bytes{2}));
    EXPECT_TRUE(ours->session_key(prime_plus(-2)));
}

TEST(TransferCrypto, DecryptionRoundTripAndBrokenInput) {
    const Bytes key_bytes = from_hex("000102030405060708090a0b0c0d0e0f");
    const Bytes iv = from_hex("f0e0d0c0b0a090807060504030201000");
    const SecretBytes key(key_bytes);
    // The lengths 0, 15, 16 and 17 sit on both sides of a block boundary.
    for (const std::string& text :
         std::vector<std::string>{"", "x", std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'),
                                  "{\"v\":1,\"user_id\":\"u\"}\xC3\xA9"}) {
        const auto plain = decrypt_transfer_secret(key, iv, encrypt(key_bytes, iv, bytes_of(text)));
        ASSERT_TRUE(plain) << text.size() << ": " << plain.error();
        EXPECT_EQ(plain->text(), text);
    }

    const Bytes block = encrypt(key_bytes, iv, bytes_of("0123456789abcdef"));  // two blocks, the second all padding
    struct Case {
        const char* what;
        Bytes key, iv, ciphertext;
    };
    // The last plaintext byte gives the padding length, which must be 1 to 16 with that many equal
    // bytes. An ending of 2, 3 claims three bytes of value 3 and has only one.
    const Case broken[] = {
        {"padding byte 0", key_bytes, iv, encrypt(key_bytes, iv, Bytes(16, 0), false)},
        {"padding byte 17", key_bytes, iv, encrypt(key_bytes, iv, Bytes(16, 17), false)},
        {"padding bytes differ", key_bytes, iv, encrypt(key_bytes, iv, bytes_of("0123456789abcd\x02\x03"), false)},
        {"no ciphertext", key_bytes, iv, {}},
        {"one byte short", key_bytes, iv, Bytes(block.begin(), block.end() - 1)},
        {"one byte over", key_bytes, iv, [&] { Bytes b = block; b.push_back(0); return b; }()},
        {"short IV", key_bytes, Bytes(iv.begin(), iv.end() - 1), block},
        {"short key", Bytes(key_bytes.begin(), key_bytes.end() - 1), iv, block},
    };
    for (const auto& c : broken) {
        const auto plain = decrypt_transfer_secret(SecretBytes(c.key), c.iv, c.ciphertext);
        ASSERT_FALSE(plain) << c.what;
        // One text for every cause, so the error doesn't tell bad padding from a bad length.
        EXPECT_EQ(plain.error(), "the credential store sent a secret that cannot be decrypted") << c.what;
    }
}

}  // namespace

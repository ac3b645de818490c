// korvand-update-sign: makes the key pair and the signatures of KORVAND's update list.
//
//   korvand-update-sign keygen SECRET_KEY_FILE       new key pair; prints the public key
//   korvand-update-sign pubkey SECRET_KEY_FILE       prints the public key of a secret key
//   korvand-update-sign sign SECRET_KEY_FILE LIST    writes LIST.sig
//   korvand-update-sign verify PUBLIC_KEY LIST       checks LIST against LIST.sig
//   korvand-update-sign entry FILE URL               prints the list's <File> element
//
// Keys and signatures are base64 text on one line. The secret key file is created
// with mode 0600 and never overwritten.
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Returns 2, so a wrong command line can be told apart from a failed command, which ends with 1
// through fail().
int usage()
{
    std::fputs("usage: korvand-update-sign keygen SECRET_KEY_FILE\n"
               "       korvand-update-sign pubkey SECRET_KEY_FILE\n"
               "       korvand-update-sign sign SECRET_KEY_FILE LIST\n"
               "       korvand-update-sign verify PUBLIC_KEY LIST\n"
               "       korvand-update-sign entry FILE URL\n",
               stderr);
    return 2;
}

// Returns the exit status 1 along with printing, so a command can stop in one step with "return
// fail(...)".
int fail(const std::string &what)
{
    std::fprintf(stderr, "korvand-update-sign: %s\n", what.c_str());
    return 1;
}

// Reads in binary mode, because signatures and hashes cover the exact bytes. An empty file gives
// an empty vector, not nullopt.
std::optional<Bytes> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string toBase64(const Bytes &bytes)
{
    // The length macro counts the terminating NUL as well: 32 bytes need 44 characters, so the
    // buffer gets 45. The resize below cuts the string back to 44.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Decodes text that must hold exactly the expected number of bytes. White space at either end is
// dropped, which lets the newline written by writeText() pass; white space inside the text is
// refused.
std::optional<Bytes> fromBase64(std::string text, size_t expected)
{
    // isspace() is undefined for negative values, which a plain char may hold, hence the cast.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    Bytes bytes(expected);
    size_t length = 0;
    const char *end = nullptr;
    // Three checks work together. Text too long for the buffer makes the decoder fail, and text
    // too short shows up in length. Because end is passed, the decoder stops at the first foreign
    // character without reporting an error, so end must be compared with the end of the text to
    // refuse trailing characters.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.c_str() + start, text.size() - start, nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length != expected || end != text.c_str() + text.size())
        return std::nullopt;
    return bytes;
}

// Gives nullopt both for an unreadable file and for text that does not decode to 64 bytes, so
// callers have one message for both cases.
std::optional<Bytes> readSecretKey(const std::string &path)
{
    const auto text = readFile(path);
    if (!text)
        return std::nullopt;
    return fromBase64(std::string(text->begin(), text->end()), crypto_sign_SECRETKEYBYTES);
}

bool writeText(const std::string &path, const std::string &text, bool secret)
{
    // A secret key never replaces a file, and nobody else may read it.
    const int flags = O_WRONLY | O_CREAT | (secret ? O_EXCL : O_TRUNC);
    // The mode counts only when the file is created; an existing .sig is truncated and keeps its
    // permissions. With O_EXCL an existing key file makes open() fail.
    const int fd = ::open(path.c_str(), flags, secret ? 0600 : 0644);
    if (fd < 0)
        return false;
    const std::string line = text + "\n";
    // A short write counts as a failure too.
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close() stands first so that the descriptor is released even after a failed write.
    return ::close(fd) == 0 && ok;
}

int keygen(const std::string &path)
{
    Bytes pk(crypto_sign_PUBLICKEYBYTES);
    Bytes sk(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(pk.data(), sk.data());
    const bool ok = writeText(path, toBase64(sk), true);
    // Wiped before the result is checked, so the binary key is cleared on both paths.
    sodium_memzero(sk.data(), sk.size());
    if (!ok)
        return fail(path + ": " + std::strerror(errno));
    // Printed only once the secret key is stored, so a public key shown here has its counterpart
    // on disk.
    std::printf("%s\n", toBase64(pk).c_str());
    return 0;
}

int pubkey(const std::string &path)
{
    auto sk = readSecretKey(path);
    if (!sk)
        return fail(path + ": not a secret key file");
    Bytes pk(crypto_sign_PUBLICKEYBYTES);
    // A libsodium secret key contains its public key, so this extracts the existing one and the
    // pair stays the same.
    crypto_sign_ed25519_sk_to_pk(pk.data(), sk->data());
    sodium_memzero(sk->data(), sk->size());
    std::printf("%s\n", toBase64(pk).c_str());
    return 0;
}

int sign(const std::string &keyPath, const std::string &listPath)
{
    auto sk = readSecretKey(keyPath);
    if (!sk)
        return fail(keyPath + ": not a secret key file");
    const auto list = readFile(listPath);
    if (!list)
        return fail(listPath + ": cannot read");
    Bytes signature(crypto_sign_BYTES);
    // The signature covers the list's raw bytes: even a changed line ending means signing again.
    // The length pointer may be null because a detached signature has a fixed size.
    crypto_sign_detached(signature.data(), nullptr, list->data(), list->size(), sk->data());
    sodium_memzero(sk->data(), sk->size());
    const std::string sigPath = listPath + ".sig";
    if (!writeText(sigPath, toBase64(signature), false))
        return fail(sigPath + ": " + std::strerror(errno));
    std::printf("%s\n", sigPath.c_str());
    return 0;
}

// Takes the public key itself as text, in the form keygen() and pubkey() print, not the name of a
// file.
int verify(const std::string &keyText, const std::string &listPath)
{
    const auto pk = fromBase64(keyText, crypto_sign_PUBLICKEYBYTES);
    if (!pk)
        return fail("not a public key: " + keyText);
    const auto list = readFile(listPath);
    const auto sigText = readFile(listPath + ".sig");
    if (!list || !sigText)
        return fail(listPath + ": cannot read the list or its .sig");
    const auto signature = fromBase64(std::string(sigText->begin(), sigText->end()), crypto_sign_BYTES);
    // A malformed signature is caught first, so the pointer is never followed when empty.
    if (!signature
        || crypto_sign_verify_detached(signature->data(), list->data(), list->size(), pk->data()) != 0)
        return fail(listPath + ": the signature does not match");
    std::puts("good signature");
    return 0;
}

// Size and hash come from the same buffer, so they describe the same content.
int entry(const std::string &path, const std::string &url)
{
    const auto file = readFile(path);
    if (!file)
        return fail(path + ": cannot read");
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, file->data(), file->size());
    // Two hex digits for each of the 32 hash bytes, plus the NUL.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    // The address goes into XML text: the five special characters are escaped.
    std::string escaped;
    // Looks at each input character once, so the added ampersands are not escaped again: "a&b"
    // becomes "a&amp;b". The address must arrive unescaped, since "&amp;" would turn into
    // "&amp;amp;".
    for (const char c : url) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    std::printf("    <File>\n      <FileURL>%s</FileURL>\n      <FileSize>%zu</FileSize>\n"
                "      <FileSHA256>%s</FileSHA256>\n    </File>\n",
                escaped.c_str(), file->size(), hex);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before other libsodium calls. A result of 1 means already initialised, so only
    // negative values are errors.
    if (sodium_init() < 0)
        return fail("libsodium did not start");
    // Drops the program name, so the sizes below count the command word plus its operands.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen")
        return keygen(args[1]);
    if (args.size() == 2 && args[0] == "pubkey")
        return pubkey(args[1]);
    if (args.size() == 3 && args[0] == "sign")
        return sign(args[1], args[2]);
    if (args.size() == 3 && args[0] == "verify")
        return verify(args[1], args[2]);
    if (args.size() == 3 && args[0] == "entry")
        return entry(args[1], args[2]);
    // Reached by an unknown command and by a known one with the wrong number of operands.
    return usage();
}

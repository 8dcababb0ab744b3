// The updater's MD5 against OpenSSL's on 64 MiB: ours should stay within 1.5 times OpenSSL's time.
#include "core/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

namespace
{

// Built on the first call and then shared, so both sides hash the same bytes. They call it before
// their loops, which keeps the filling untimed.
const std::vector<unsigned char>& Data()
{
    static const std::vector<unsigned char> data = []
    {
        // Must stay a whole number of MiB: both loops hand over full 1 MiB pieces, 64 here,
        // without shortening the last.
        std::vector<unsigned char> bytes(64u << 20);
        uint32_t state = 12345;
        for (unsigned char& byte : bytes)
        {
            // Unsigned arithmetic wraps at 2^32, and the fixed seed gives the same bytes in each
            // run. The top byte is taken because the low bits of such a generator repeat quickly.
            // The first state is 87,628,868, which gives byte 5.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        return bytes;
    }();
    return data;
}

void Md5Ours(benchmark::State& state)
{
    const auto& data = Data();
    for (auto _ : state)
    {
        Md5 digest;
        // In the 1 MiB pieces hashFile reads.
        for (size_t at = 0; at < data.size(); at += 1u << 20)
            digest.update(data.data() + at, 1u << 20);
        digest.finalize();
        benchmark::DoNotOptimize(digest.hexdigest());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Md5OpenSsl(benchmark::State& state)
{
    const auto& data = Data();
    for (auto _ : state)
    {
        // Made and freed per digest, so this cost is timed too.
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        for (size_t at = 0; at < data.size(); at += 1u << 20)
            EVP_DigestUpdate(context, data.data() + at, 1u << 20);
        unsigned char digest[16];
        unsigned length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        EVP_MD_CTX_free(context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

} // namespace

BENCHMARK(Md5Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5OpenSsl)->Unit(benchmark::kMillisecond);

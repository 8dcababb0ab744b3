// BufIn: a program of reads (the first bytes choose them) over the rest of the input.
#include "net/bufio.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // With 10 input bytes and a first byte of 4, four bytes are program and five are read; a first
    // byte of 200 is cut to 9 and leaves BufIn empty.
    const size_t programSize = std::min<size_t>(data[0], size - 1);
    const uint8_t* program = data + 1;
    BufIn in(data + 1 + programSize, static_cast<uint32_t>(size - 1 - programSize));
    for (size_t step = 0; step < programSize; ++step)
    {
        // A read that throws ends only its own step, so later steps also exercise the state it
        // leaves behind.
        try
        {
            switch (program[step] % 9)
            {
            case 0:
                in.ReadUInt8();
                break;
            case 1:
                in.ReadInt16();
                break;
            case 2:
                in.ReadInt32();
                break;
            case 3:
                in.ReadInt64();
                break;
            case 4:
                in.ReadDouble();
                break;
            case 5:
                in.ReadString();
                break;
            case 6:
                // The quotient left over from choosing the case serves as the length: byte 60
                // selects case 6 and asks for 6 bytes.
                in.ReadBytes(program[step] / 9);
                break;
            case 7:
                in.ReadFloat();
                break;
            default:
                in.Skip(in.Remaining());
                break;
            }
        }
        catch (const std::string&)
        {
        }
        // Outside the try, so the position is checked after failed reads too.
        if (in.Position() > in.Size())
            __builtin_trap();
    }
    return 0;
}

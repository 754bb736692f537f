#include "engine/SaverRules.h"

std::string StarCountProblem(int64_t count)
{
    if (count >= MinStars && count <= int64_t(MaxStars)) return std::string();
    return CannotShowStars(std::to_string(count));
}

std::string CannotShowStars(const std::string& written)
{
    return "Cannot show " + written + " stars: the number must be from " + std::to_string(MinStars) + " to " +
           std::to_string(MaxStars);
}

TStarCountReading ReadStarCount(const std::string& text)
{
    TStarCountReading reading;
    size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const bool negative = at == 1;
    bool digits = at < text.size();
    int64_t value = 0;
    for (; at < text.size() && digits; ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        // Past the range the value only has to stay past it: any number of
        // leading zeros is read, and no number of digits overflows.
        if (value <= int64_t(MaxStars)) value = value * 10 + (c - '0');
    }
    if (digits && (negative ? value == 0 : value <= int64_t(MaxStars))) {
        reading.Count = int32_t(value);
        return reading;
    }
    reading.Problem = CannotShowStars(text);
    return reading;
}

#pragma once

namespace kit {

// How lines of text sit in their box; natural is left for the left-to-right text Kit lays out.
enum class TextAlignment { natural, left, center, right, justified };

}

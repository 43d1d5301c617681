#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <string>
#include <vector>

namespace kit {

// Where one cell or supplementary view of a collection goes.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    std::string elementKind; // empty for cells
};

// Lines of equal-size items. With a vertical scroll direction, items fill rows from the left,
// minimumInteritemSpacing apart, and a row that is full starts the next one minimumLineSpacing
// below; horizontally, items fill columns from the top and columns go to the right. Lines are
// packed at the start and not justified (a departure from the platform, which spreads the items
// of a full line over its width). Each section starts with its header (headerReferenceSize's
// height across a vertical layout, its width across a horizontal one), then its insets and items,
// then its footer. Thread-bound to the main thread.
class CollectionViewFlowLayout {
public:
    enum class ScrollDirection { vertical, horizontal };

    ScrollDirection scrollDirection = ScrollDirection::vertical;
    Size itemSize { 50, 50 };
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    Size headerReferenceSize;
    Size footerReferenceSize;

    // Lays out sections of the given item counts in a view of the given size; returns every
    // element and sets the content size.
    std::vector<CollectionViewLayoutAttributes> layout(const std::vector<int>& itemCounts, Size viewSize, Size& contentSize) const;
};

}

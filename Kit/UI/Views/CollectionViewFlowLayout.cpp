/*
 * Computes the frame of every cell, header and footer in one pass over the sections, advancing a
 * single running position along the scroll direction.
 */
#include "Kit/UI/Views/CollectionViewFlowLayout.hpp"

#include "Kit/UI/Views/CollectionView.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

// Worked in a vertical frame of reference ("across" is x for a vertical layout, y for a horizontal
// one) and turned at the end.
std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layout(const std::vector<int>& itemCounts, Size viewSize, Size& contentSize) const
{
    bool vertical = scrollDirection == ScrollDirection::vertical;
    auto make = [vertical](double across, double along, double width, double length) {
        return vertical ? Rect::make(across, along, width, length) : Rect::make(along, across, length, width);
    };
    double room = vertical ? viewSize.width : viewSize.height;
    double itemAcross = vertical ? itemSize.width : itemSize.height;
    double itemAlong = vertical ? itemSize.height : itemSize.width;
    double insetStart = vertical ? sectionInset.top : sectionInset.left;
    double insetEnd = vertical ? sectionInset.bottom : sectionInset.right;
    double insetLow = vertical ? sectionInset.left : sectionInset.top;
    double insetHigh = vertical ? sectionInset.right : sectionInset.bottom;
    double header = vertical ? headerReferenceSize.height : headerReferenceSize.width;
    double footer = vertical ? footerReferenceSize.height : footerReferenceSize.width;

    double usable = std::max(0.0, room - insetLow - insetHigh);
    // Items per line: with 300 usable and 50-wide items 10 apart, floor((300+10)/60) = 5, since n
    // items take n·50 + (n−1)·10. A non-positive pitch or a result under one falls back to one per
    // line, so items overflow a narrow view rather than vanish.
    int perLine = itemAcross + minimumInteritemSpacing > 0 ? int(std::floor((usable + minimumInteritemSpacing) / (itemAcross + minimumInteritemSpacing))) : 1;
    perLine = std::max(1, perLine);

    std::vector<CollectionViewLayoutAttributes> result;
    double position = 0;
    for (size_t section = 0; section < itemCounts.size(); ++section) {
        int count = std::max(0, itemCounts[section]);
        if (header > 0)
            result.push_back({ IndexPath(0, int(section)), make(0, position, room, header), CollectionView::elementKindSectionHeader });
        position += header + insetStart;
        // Line count rounded up: 7 items at 5 per line gives 2 lines.
        int lines = (count + perLine - 1) / perLine;
        for (int item = 0; item < count; ++item) {
            int line = item / perLine, column = item % perLine;
            double across = insetLow + column * (itemAcross + minimumInteritemSpacing);
            double along = position + line * (itemAlong + minimumLineSpacing);
            result.push_back({ IndexPath(item, int(section)), make(across, along, itemAcross, itemAlong), {} });
        }
        // An empty section adds no line height, only its insets, header and footer.
        if (lines > 0)
            position += lines * itemAlong + (lines - 1) * minimumLineSpacing;
        position += insetEnd;
        if (footer > 0)
            result.push_back({ IndexPath(0, int(section)), make(0, position, room, footer), CollectionView::elementKindSectionFooter });
        position += footer;
    }
    // Across, the content matches the view; along, it ends where the last section's footer ends.
    contentSize = vertical ? Size { room, position } : Size { position, room };
    return result;
}

}

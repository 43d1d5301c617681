/*
 * Performs an embed segue in the usual container order. The source must be an
 * EmbeddingViewController. Its container view hosts the destination's view, or the source's own
 * view when the container is null, and that view is pinned to all four edges. addChild sits
 * between willMove before it and didMove after it.
 */
#include "Classes/Presentation/Routing/Transitions/EmbedSegue.hpp"

#include "Classes/Presentation/Routing/Transitions/EmbeddingViewController.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/View.hpp"

void EmbedSegue::perform()
{
    auto& from = source();
    auto& to = destination();
    // The source, not the destination, must conform; a failed cast ends the program.
    auto* embedding = dynamic_cast<EmbeddingViewController*>(from.get());
    if (!embedding)
        kit::fatalError("EmbedSegue: Destination " + (to ? to->description() : std::string("nil")) + " does not conform EmbedableViewController", "Duvik/EmbedSegue");
    auto host = embedding->containerView();
    if (!host)
        host = from->view();

    to->willMove(from);
    auto embedded = to->view();
    embedded->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->addSubview(embedded);
    // The child's view takes the host's edges.
    kit::LayoutConstraint::activate({
        embedded->topAnchor().constraint(host->topAnchor()),
        embedded->leadingAnchor().constraint(host->leadingAnchor()),
        embedded->trailingAnchor().constraint(host->trailingAnchor()),
        embedded->bottomAnchor().constraint(host->bottomAnchor()),
    });
    from->addChild(to);
    to->didMove(from);
}

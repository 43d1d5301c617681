#pragma once

#include <memory>

// An assembly is made from the container it is resolved on, lives while it builds, and holds the
// container strongly meanwhile.
template<typename Container>
class Assembly {
public:
    using ContainerType = Container;

    explicit Assembly(std::shared_ptr<Container> container)
        : m_container(std::move(container))
    {
    }
    virtual ~Assembly() = default;

    const std::shared_ptr<Container>& container() const { return m_container; }
    void setContainer(std::shared_ptr<Container> container) { m_container = std::move(container); }

private:
    std::shared_ptr<Container> m_container;
};

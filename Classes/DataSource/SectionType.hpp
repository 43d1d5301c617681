#pragma once

#include "Classes/DataSource/DataTypeName.hpp"
#include "Classes/DataSource/RowType.hpp"
#include "Classes/DataSource/Section.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

// The type-erased view of a Section<T> of any data type, so that sections of different data types
// can sit in one data source. Copies share the section, which never changes, so sharing cannot be
// told from copying. as<T>() gives the typed section back.
//
// Thread contract: a value with no thread of its own; the section's closures run on the caller's
// thread.
class SectionType {
public:
    // Implicit: every Section<T> is a SectionType.
    template<typename T>
    SectionType(Section<T> section)
        : m_section(std::make_shared<const Model<T>>(std::move(section)))
    {
    }

    const std::optional<std::string>& title() const { return m_section->title(); }
    const std::optional<std::string>& footer() const { return m_section->footer(); }
    int numberOfRows() const { return m_section->numberOfRows(); }
    RowType operator[](int row) const { return m_section->row(row); }

    bool hasTitle() const { return title() && !title()->empty(); }
    bool hasFooter() const { return footer() && !footer()->empty(); }

    // The section, or null when its data type is not T. Lives as long as this value.
    template<typename T>
    const Section<T>* as() const
    {
        auto model = dynamic_cast<const Model<T>*>(m_section.get());
        return model ? &model->section : nullptr;
    }

    // "std::string" for a Section<std::string>, for messages.
    std::string dataTypeName() const { return m_section->dataTypeName(); }

private:
    class Concept {
    public:
        virtual ~Concept() = default;
        virtual const std::optional<std::string>& title() const = 0;
        virtual const std::optional<std::string>& footer() const = 0;
        virtual int numberOfRows() const = 0;
        virtual RowType row(int index) const = 0;
        virtual std::string dataTypeName() const = 0;
    };

    template<typename T>
    class Model final : public Concept {
    public:
        explicit Model(Section<T> typedSection)
            : section(std::move(typedSection))
        {
        }
        const std::optional<std::string>& title() const override { return section.title(); }
        const std::optional<std::string>& footer() const override { return section.footer(); }
        int numberOfRows() const override { return section.numberOfRows(); }
        RowType row(int index) const override { return section.rowAtIndex(index); }
        std::string dataTypeName() const override { return ::dataTypeName<T>(); }

        const Section<T> section;
    };

    std::shared_ptr<const Concept> m_section;
};

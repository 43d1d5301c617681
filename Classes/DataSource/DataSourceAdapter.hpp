#pragma once

#include "Classes/DataSource/CellConfiguratorType.hpp"
#include "Classes/DataSource/DataSource.hpp"
#include "Kit/Foundation/IndexPath.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the table and the collection adapters share: the DataSource they present, whether section
// titles and footers show, the cell configurators by row identifier, and the DataSourceType
// answers forwarded to dataSource(). Every answer reads the members through their virtual
// accessors, so a subclass may supply them.
//
// Thread contract: thread-bound to the main thread.
class DataSourceAdapter {
public:
    using Configurators = std::map<std::string, std::shared_ptr<CellConfiguratorType>>;

    virtual ~DataSourceAdapter() = default;
    DataSourceAdapter(const DataSourceAdapter&) = delete;
    DataSourceAdapter& operator=(const DataSourceAdapter&) = delete;

    virtual const DataSource& dataSource() const { return m_dataSource; }
    virtual void setDataSource(DataSource dataSource) { m_dataSource = std::move(dataSource); }
    virtual std::optional<bool> showSectionTitles() const { return m_showSectionTitles; }
    virtual void setShowSectionTitles(std::optional<bool> show) { m_showSectionTitles = show; }
    virtual std::optional<bool> showSectionFooters() const { return m_showSectionFooters; }
    virtual void setShowSectionFooters(std::optional<bool> show) { m_showSectionFooters = show; }
    virtual const Configurators& configurators() const { return m_configurators; }
    virtual void setConfigurators(Configurators configurators) { m_configurators = std::move(configurators); }

    // Under the configurator's rowIdentifier, replacing the one stored there.
    virtual void addConfigurator(std::shared_ptr<CellConfiguratorType> configurator);
    // The configurator stored under rowIdentifier, else the one stored under "", else null.
    virtual std::shared_ptr<CellConfiguratorType> configuratorForRowIdentifier(const std::string& rowIdentifier) const;

    // DataSourceType, forwarded to dataSource().
    int numberOfSections() const { return dataSource().numberOfSections(); }
    std::optional<SectionType> firstSection() const { return dataSource().firstSection(); }
    std::optional<SectionType> lastSection() const { return dataSource().lastSection(); }
    template<typename T>
    Section<T> sectionAtIndexPath(kit::IndexPath indexPath) const { return dataSource().template sectionAtIndexPath<T>(indexPath); }
    SectionType sectionAtIndexPath(kit::IndexPath indexPath) const { return dataSource().sectionAtIndexPath(indexPath); }
    template<typename T>
    Section<T> sectionAtIndex(int index) const { return dataSource().template sectionAtIndex<T>(index); }
    SectionType sectionAtIndex(int index) const { return dataSource().sectionAtIndex(index); }
    int numberOfRowsInSection(int index) const { return dataSource().numberOfRowsInSection(index); }
    RowType rowAtIndexPath(kit::IndexPath indexPath) const { return dataSource().rowAtIndexPath(indexPath); }
    template<typename T>
    Row<T> rowAtIndexPath(kit::IndexPath indexPath) const { return dataSource().template rowAtIndexPath<T>(indexPath); }

protected:
    // `source` names the adapter in the fatal error for a null configurator. In list order: a
    // later configurator replaces an earlier one with the same row identifier.
    DataSourceAdapter(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators, const char* source);

private:
    void store(std::shared_ptr<CellConfiguratorType> configurator);
    void requireConfigurator(const std::shared_ptr<CellConfiguratorType>& configurator) const;

    const char* m_source;
    DataSource m_dataSource;
    std::optional<bool> m_showSectionTitles;
    std::optional<bool> m_showSectionFooters;
    Configurators m_configurators;
};

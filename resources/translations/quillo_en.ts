<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Quillo::doc-app/startup/cache_usage_registry</name>
    <message>
        <source>无法创建缓存实例登记目录</source>
        <translation>Cannot create the folder that registers cache users</translation>
    </message>
    <message>
        <source>缓存正在被其他实例维护，请稍后重试</source>
        <translation>Another instance is maintaining the cache. Please try again shortly.</translation>
    </message>
    <message>
        <source>无法登记缓存使用实例</source>
        <translation>Cannot register this instance as a cache user</translation>
    </message>
    <message>
        <source>未登记缓存实例，跳过清理</source>
        <translation>This instance is not registered as a cache user; clean-up skipped</translation>
    </message>
    <message>
        <source>其他实例正在访问缓存登记表，跳过清理</source>
        <translation>Another instance is reading the cache registry; clean-up skipped</translation>
    </message>
    <message>
        <source>其他实例仍在使用缓存，跳过清理</source>
        <translation>Another instance still uses the cache; clean-up skipped</translation>
    </message>
    <message>
        <source>缓存根目录不可访问</source>
        <translation>The cache folder is not accessible</translation>
    </message>
    <message>
        <source>缓存目录路径异常，跳过清理：%1</source>
        <translation>Unexpected cache folder, clean-up skipped: %1</translation>
    </message>
    <message>
        <source>无法删除缓存目录：%1</source>
        <translation>Cannot delete the cache folder: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/startup/single_instance_coordinator</name>
    <message>
        <source>单实例协调器不能重复启动</source>
        <translation>The single-instance check cannot run twice</translation>
    </message>
    <message>
        <source>系统没有提供可写的应用数据目录</source>
        <translation>The system provides no writable application data folder</translation>
    </message>
    <message>
        <source>应用标识不能为空</source>
        <translation>The application identifier must not be empty</translation>
    </message>
    <message>
        <source>转交给已有实例的文件参数过多或过长</source>
        <translation>Too many or too long file arguments to hand to the running instance</translation>
    </message>
    <message>
        <source>无法创建单实例状态目录：%1</source>
        <translation>Cannot create the single-instance folder: %1</translation>
    </message>
    <message>
        <source>无法访问单实例进程锁：%1</source>
        <translation>Cannot access the single-instance lock: %1</translation>
    </message>
    <message>
        <source>已有实例正在启动或退出，无法将请求转交给它，请稍后重试</source>
        <translation>Another instance is starting or closing and cannot take the request. Please try again shortly.</translation>
    </message>
    <message>
        <source>无法创建单实例通信端点：%1</source>
        <translation>Cannot create the single-instance endpoint: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_facade</name>
    <message>
        <source>工作区资产仓库不能为空</source>
        <translation>The workspace asset store must not be empty</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-domain/logging/runtime_log</name>
    <message>
        <source>请选择保存位置。</source>
        <translation>Please choose where to save.</translation>
    </message>
    <message>
        <source>不能把运行日志导出到它自己的位置。</source>
        <translation>The runtime log cannot be exported onto itself.</translation>
    </message>
    <message>
        <source>导出失败，请检查保存位置是否可写。</source>
        <translation>Export failed. Please check that the location is writable.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/edit/edit_workspace_presenter</name>
    <message>
        <source>文件夹浏览服务已经安装</source>
        <translation>Folder browsing is already installed</translation>
    </message>
    <message>
        <source>文件夹浏览服务依赖不完整</source>
        <translation>Folder browsing is missing a dependency</translation>
    </message>
    <message>
        <source>浏览批处理服务已经安装</source>
        <translation>Batch processing is already installed</translation>
    </message>
    <message>
        <source>浏览批处理服务必须非空且没有 QObject parent</source>
        <translation>Batch processing must be present and have no QObject parent</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow</name>
    <message>
        <source>文件不存在，无法打开</source>
        <translation>The file does not exist and cannot be opened</translation>
    </message>
    <message>
        <source>一次只能打开一个文档，已打开第一个文件。</source>
        <translation>Only one document can be open at a time; the first file was opened.</translation>
    </message>
</context>
<context>
    <name>Quillo::quillotool/main</name>
    <message>
        <source>系统没有提供可写的应用缓存目录</source>
        <translation>The system provides no writable application cache folder</translation>
    </message>
    <message>
        <source>初始化编辑工作区失败</source>
        <translation>Setting up the edit workspace failed</translation>
    </message>
    <message>
        <source>无法初始化编辑工作区：%1</source>
        <translation>Cannot set up the edit workspace: %1</translation>
    </message>
    <message>
        <source>文件夹浏览依赖初始化失败</source>
        <translation>Setting up folder browsing failed</translation>
    </message>
    <message>
        <source>无法初始化文件夹浏览：%1</source>
        <translation>Cannot set up folder browsing: %1</translation>
    </message>
    <message>
        <source>浏览批处理依赖初始化失败</source>
        <translation>Setting up batch processing failed</translation>
    </message>
    <message>
        <source>无法初始化浏览批处理：%1</source>
        <translation>Cannot set up batch processing: %1</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CanvasToolBar</name>
    <message>
        <source>指针 / 退出当前工具</source>
        <translation>Pointer / leave the current tool</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>内擦除</source>
        <translation>Erase inside</translation>
    </message>
    <message>
        <source>外擦除</source>
        <translation>Erase outside</translation>
    </message>
    <message>
        <source>复制选区</source>
        <translation>Copy selection</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>左右分割</source>
        <translation>Split left and right</translation>
    </message>
    <message>
        <source>上下分割</source>
        <translation>Split top and bottom</translation>
    </message>
    <message>
        <source>左右合并</source>
        <translation>Merge side by side</translation>
    </message>
    <message>
        <source>上下合并</source>
        <translation>Merge top to bottom</translation>
    </message>
    <message>
        <source>马赛克</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>模糊</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>三角形</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>星形</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>插入图片</source>
        <translation>Insert picture</translation>
    </message>
    <message>
        <source>撤销 (Ctrl+Z)</source>
        <translation>Undo (Ctrl+Z)</translation>
    </message>
    <message>
        <source>重做 (Ctrl+Y)</source>
        <translation>Redo (Ctrl+Y)</translation>
    </message>
    <message>
        <source>恢复原图</source>
        <translation>Restore original</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>更多画布工具</source>
        <translation>More canvas tools</translation>
    </message>
    <message>
        <source>保存 (Ctrl+S)</source>
        <translation>Save (Ctrl+S)</translation>
    </message>
</context>
<context>
    <name>ColorPickerPopup</name>
    <message>
        <source>拾色器</source>
        <translation>Colour picker</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/classification/document_source_classifier</name>
    <message>
        <source>所有支持的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>All supported files (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;Image files (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF files (*.pdf);;OFD files (*.ofd)</translation>
    </message>
    <message>
        <source>支持插入的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>Files that can be inserted (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;Image files (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF files (*.pdf);;OFD files (*.ofd)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/output_file_transaction</name>
    <message>
        <source>暂存输出不存在，无法发布：%1</source>
        <translation>The staged output is missing and cannot be published: %1</translation>
    </message>
    <message>
        <source>无法创建输出目录：%1</source>
        <translation>Cannot create the output folder: %1</translation>
    </message>
    <message>
        <source>无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2</source>
        <translation>Cannot protect the existing file: %1. It may be in use by another program, or the folder may not allow changes. %2</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1。%2</source>
        <translation>Cannot publish the output file: %1. %2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/images/image_read_service</name>
    <message>
        <source>缩略图尺寸无效</source>
        <translation>Invalid thumbnail size</translation>
    </message>
    <message>
        <source>缩略图生成失败</source>
        <translation>Could not create the thumbnail</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>Could not read the image</translation>
    </message>
</context>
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
    <name>Quillo::doc-app/workspace/workspace_asset_ownership</name>
    <message>
        <source>已物化页面缺少有效图像资产：%1</source>
        <translation>A prepared page has no valid image asset: %1</translation>
    </message>
    <message>
        <source>贴纸或光栅标注缺少有效图像资产：%1</source>
        <translation>A sticker or raster annotation has no valid image asset: %1</translation>
    </message>
    <message>
        <source>工作区包含无效的图像资产引用</source>
        <translation>The workspace refers to an invalid image asset</translation>
    </message>
    <message>
        <source>无法取得工作区图像资产引用：%1</source>
        <translation>Cannot take a reference to the workspace image asset: %1</translation>
    </message>
    <message>
        <source>无法释放工作区图像资产：%1</source>
        <translation>Cannot release the workspace image asset: %1</translation>
    </message>
    <message>
        <source>资产所有权事务已经结束</source>
        <translation>The asset ownership transaction has already ended</translation>
    </message>
    <message>
        <source>回滚工作区资产引用失败：%1</source>
        <translation>Could not roll back the workspace asset reference: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_api_client</name>
    <message>
        <source>服务器地址必须是 HTTP 或 HTTPS 根地址，不能包含账号密码、路径、查询参数或片段</source>
        <translation>The server address must be an HTTP or HTTPS root address without user name, password, path, query or fragment</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送，未发送请求</source>
        <translation>The access password is only sent over HTTPS; nothing was sent</translation>
    </message>
    <message>
        <source>无法创建网络请求</source>
        <translation>Cannot create the network request</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>后台返回了未知错误</source>
        <translation>The server returned an unknown error</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_audit_manager</name>
    <message>
        <source>未绑定</source>
        <translation>Not bound</translation>
    </message>
    <message>
        <source>正在连接</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>后台暂不可用</source>
        <translation>Server unavailable</translation>
    </message>
    <message>
        <source>设备未被后台接受</source>
        <translation>Device not accepted by the server</translation>
    </message>
    <message>
        <source>审计模块异常</source>
        <translation>Audit module error</translation>
    </message>
    <message>
        <source>已保存的后台地址无效</source>
        <translation>The saved server address is not valid</translation>
    </message>
    <message>
        <source>设备绑定正在进行中</source>
        <translation>A device binding is already in progress</translation>
    </message>
    <message>
        <source>设备名称不能为空</source>
        <translation>The device name cannot be empty</translation>
    </message>
    <message>
        <source>请输入至少 8 位设备接入密码</source>
        <translation>Enter a device access password of at least 8 characters</translation>
    </message>
    <message>
        <source>无法取得本机设备码</source>
        <translation>Cannot obtain the device code of this computer</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送。%1 使用未加密的 HTTP，需要管理员确认风险后才能使用。</source>
        <translation>The access password is only sent over HTTPS. %1 uses unencrypted HTTP and can only be used after an administrator accepts the risk.</translation>
    </message>
    <message>
        <source>当前绑定的后台未确认本次更换，接入密码未发送到新地址：%1</source>
        <translation>The server this computer is bound to did not confirm the change; the access password was not sent to the new address: %1</translation>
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
    <name>Quillo::doc-fileio/assets/content_addressed_image_asset_store</name>
    <message>
        <source>图像资产内容哈希无效</source>
        <translation>Invalid image asset content hash</translation>
    </message>
    <message>
        <source>图像资产哈希输入不可读</source>
        <translation>The image asset hash input is not readable</translation>
    </message>
    <message>
        <source>读取图像资产哈希输入失败：%1</source>
        <translation>Could not read the image asset hash input: %1</translation>
    </message>
    <message>
        <source>图像资产不存在：%1</source>
        <translation>The image asset does not exist: %1</translation>
    </message>
    <message>
        <source>无法读取图像资产 %1：%2</source>
        <translation>Cannot read the image asset %1: %2</translation>
    </message>
    <message>
        <source>图像资产内容哈希校验失败：%1</source>
        <translation>The image asset content hash does not match: %1</translation>
    </message>
    <message>
        <source>图像资产根目录为空</source>
        <translation>The image asset folder is not set</translation>
    </message>
    <message>
        <source>无法创建图像资产根目录：%1</source>
        <translation>Cannot create the image asset folder: %1</translation>
    </message>
    <message>
        <source>不能保存空图像资产</source>
        <translation>Cannot store an empty image asset</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 前由 failpoint 中止</source>
        <translation>Image asset write stopped by a failpoint before staging</translation>
    </message>
    <message>
        <source>无法创建图像资产 stage：%1</source>
        <translation>Cannot create the image asset staging file: %1</translation>
    </message>
    <message>
        <source>编码图像资产失败：%1</source>
        <translation>Could not encode the image asset: %1</translation>
    </message>
    <message>
        <source>写入图像资产 stage 失败：%1</source>
        <translation>Could not write the image asset staging file: %1</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 后由 failpoint 中止</source>
        <translation>Image asset write stopped by a failpoint after staging</translation>
    </message>
    <message>
        <source>图像资产发布由 failpoint 中止</source>
        <translation>Image asset publishing stopped by a failpoint</translation>
    </message>
    <message>
        <source>无法创建图像资产目录：%1</source>
        <translation>Cannot create the image asset folder: %1</translation>
    </message>
    <message>
        <source>无法原子发布图像资产：%1</source>
        <translation>Cannot publish the image asset atomically: %1</translation>
    </message>
    <message>
        <source>不能保存空的来源页面资产</source>
        <translation>Cannot store an empty source page asset</translation>
    </message>
    <message>
        <source>无法创建来源页面资产目录：%1</source>
        <translation>Cannot create the source page asset folder: %1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 前由 failpoint 中止</source>
        <translation>Source page cache write stopped by a failpoint before staging</translation>
    </message>
    <message>
        <source>无法创建来源页面缓存 stage：%1</source>
        <translation>Cannot create the source page cache staging file: %1</translation>
    </message>
    <message>
        <source>无损编码来源页面缓存失败：%1</source>
        <translation>Could not losslessly encode the source page cache: %1</translation>
    </message>
    <message>
        <source>写入来源页面缓存失败：%1</source>
        <translation>Could not write the source page cache: %1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 后由 failpoint 中止</source>
        <translation>Source page cache write stopped by a failpoint after staging</translation>
    </message>
    <message>
        <source>来源页面缓存发布由 failpoint 中止</source>
        <translation>Source page cache publishing stopped by a failpoint</translation>
    </message>
    <message>
        <source>无法原子发布来源页面缓存：%1</source>
        <translation>Cannot publish the source page cache atomically: %1</translation>
    </message>
    <message>
        <source>来源页面缓存写入异常，已保留当前页面像素</source>
        <translation>Writing the source page cache failed; the current page pixels were kept</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致</source>
        <translation>The image asset size does not match its reference</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>Could not read the image</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致：%1</source>
        <translation>The image asset size does not match its reference: %1</translation>
    </message>
    <message>
        <source>来源页面资产尺寸与引用元数据不一致：%1</source>
        <translation>The source page asset size does not match its reference: %1</translation>
    </message>
    <message>
        <source>来源页面缓存尚不可读取</source>
        <translation>The source page cache is not readable yet</translation>
    </message>
    <message>
        <source>无法重置图像资产读取位置 %1：%2</source>
        <translation>Cannot rewind the image asset %1: %2</translation>
    </message>
    <message>
        <source>图像资产编码无效 %1：%2</source>
        <translation>Invalid image asset encoding %1: %2</translation>
    </message>
    <message>
        <source>来源页面缓存发布失败</source>
        <translation>Could not publish the source page cache</translation>
    </message>
    <message>
        <source>来源页面资产元数据与引用不一致</source>
        <translation>The source page asset metadata does not match its reference</translation>
    </message>
    <message>
        <source>图像资产头无效 %1：%2</source>
        <translation>Invalid image asset header %1: %2</translation>
    </message>
    <message>
        <source>图像资产尺寸与恢复清单不一致：%1</source>
        <translation>The image asset size does not match the recovery list: %1</translation>
    </message>
    <message>
        <source>图像资产引用计数已经为零：%1</source>
        <translation>The image asset reference count is already zero: %1</translation>
    </message>
    <message>
        <source>无法删除不再引用的图像资产：%1</source>
        <translation>Cannot delete the unreferenced image asset: %1</translation>
    </message>
    <message>
        <source>无法清理图像资产 stage：%1</source>
        <translation>Cannot remove the image asset staging file: %1</translation>
    </message>
    <message>
        <source>无法清理未引用图像资产：%1</source>
        <translation>Cannot remove the unreferenced image asset: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/assets/image_asset_lease</name>
    <message>
        <source>缺少图像资产仓库</source>
        <translation>The image asset store is missing</translation>
    </message>
    <message>
        <source>Cannot lease an invalid image asset</source>
        <translation>Cannot lease an invalid image asset</translation>
    </message>
    <message>
        <source>不能租用无效的图像资产</source>
        <translation>Cannot lease an invalid image asset</translation>
    </message>
    <message>
        <source>Failed to retain image asset</source>
        <translation>Failed to retain image asset</translation>
    </message>
    <message>
        <source>无法保留图像资产</source>
        <translation>Cannot retain the image asset</translation>
    </message>
    <message>
        <source>不能接管无效的图像资产引用</source>
        <translation>Cannot take over an invalid image asset reference</translation>
    </message>
    <message>
        <source>Failed to release image asset</source>
        <translation>Failed to release image asset</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/page_materializer</name>
    <message>
        <source>无法打开 PDF 页面</source>
        <translation>Cannot open the PDF page</translation>
    </message>
    <message>
        <source>PDF 页面渲染失败</source>
        <translation>Could not render the PDF page</translation>
    </message>
    <message>
        <source>页面索引无效</source>
        <translation>Invalid page index</translation>
    </message>
    <message>
        <source>OFD 页面渲染失败</source>
        <translation>Could not render the OFD page</translation>
    </message>
    <message>
        <source>无法读取图片页面</source>
        <translation>Cannot read the image page</translation>
    </message>
    <message>
        <source>无法读取图片页面：%1</source>
        <translation>Cannot read the image page: %1</translation>
    </message>
    <message>
        <source>不支持的页面来源</source>
        <translation>Unsupported page source</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/source_classifier</name>
    <message>
        <source>未找到文件，请重新选择。</source>
        <translation>File not found. Please choose it again.</translation>
    </message>
    <message>
        <source>无法打开 OFD 文件</source>
        <translation>Cannot open the OFD file</translation>
    </message>
    <message>
        <source>扫描 OFD 正在准备可编辑页面</source>
        <translation>Preparing editable pages of the scanned OFD</translation>
    </message>
    <message>
        <source>无法打开 PDF 文件</source>
        <translation>Cannot open the PDF file</translation>
    </message>
    <message>
        <source>PDF 没有可用页面</source>
        <translation>The PDF has no usable pages</translation>
    </message>
    <message>
        <source>扫描 PDF 正在准备可编辑页面</source>
        <translation>Preparing editable pages of the scanned PDF</translation>
    </message>
    <message>
        <source>无法读取图片文件</source>
        <translation>Cannot read the image file</translation>
    </message>
    <message>
        <source>当前来源类型不支持直接加载</source>
        <translation>This kind of source cannot be loaded directly</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_raster_writer_backend</name>
    <message>
        <source>页面图像为空：第 %1 页</source>
        <translation>The page image is empty: page %1</translation>
    </message>
    <message>
        <source>JPEG 编码失败：第 %1 页</source>
        <translation>JPEG encoding failed: page %1</translation>
    </message>
    <message>
        <source>JPEG 页面为空：第 %1 页</source>
        <translation>The JPEG page is empty: page %1</translation>
    </message>
    <message>
        <source>创建 PDF 页面失败：第 %1 页</source>
        <translation>Could not create the PDF page: page %1</translation>
    </message>
    <message>
        <source>创建 PDF 图片对象失败：第 %1 页</source>
        <translation>Could not create the PDF image object: page %1</translation>
    </message>
    <message>
        <source>写入 PDF 图片数据失败：第 %1 页</source>
        <translation>Could not write the PDF image data: page %1</translation>
    </message>
    <message>
        <source>生成 PDF 页面内容失败：第 %1 页</source>
        <translation>Could not generate the PDF page content: page %1</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message>
        <source>PDF 保存失败</source>
        <translation>Could not save the PDF</translation>
    </message>
    <message>
        <source>PDF 写入失败：%1</source>
        <translation>Could not write the PDF: %1</translation>
    </message>
    <message>
        <source>没有可写出的页面</source>
        <translation>No pages to write</translation>
    </message>
    <message>
        <source>创建 PDF 文档失败</source>
        <translation>Could not create the PDF document</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>图像为空</source>
        <translation>The image is empty</translation>
    </message>
    <message>
        <source>输出已取消，未修改目标文件</source>
        <translation>Output cancelled; the target file was not changed</translation>
    </message>
    <message>
        <source>无法写入导出文件：
%1</source>
        <translation>Cannot write the export file:
%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_service_backend</name>
    <message>
        <source>无法保护已有目标文件：%1</source>
        <translation>Cannot protect the existing file: %1</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1</source>
        <translation>Cannot publish the output file: %1</translation>
    </message>
    <message>
        <source>PDF 导出失败</source>
        <translation>PDF export failed</translation>
    </message>
    <message>
        <source>OFD 导出失败</source>
        <translation>OFD export failed</translation>
    </message>
    <message>
        <source>部分页面未能导出，已保留原有文件：第 %1 页</source>
        <translation>Some pages could not be exported; the existing files were kept: page %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/multipage_tiff_writer</name>
    <message>
        <source>没有可写出的页面，或页面数超过经典 TIFF 限制</source>
        <translation>No pages to write, or more pages than a classic TIFF can hold</translation>
    </message>
    <message>
        <source>无法写入 TIFF 文件头</source>
        <translation>Cannot write the TIFF header</translation>
    </message>
    <message>
        <source>TIFF 导出已取消或页面为空</source>
        <translation>TIFF export cancelled or a page is empty</translation>
    </message>
    <message>
        <source>无法准备 TIFF 页面数据</source>
        <translation>Cannot prepare the TIFF page data</translation>
    </message>
    <message>
        <source>TIFF 条带转换失败或内存不足</source>
        <translation>TIFF strip conversion failed or memory ran out</translation>
    </message>
    <message>
        <source>TIFF 写入失败</source>
        <translation>Could not write the TIFF</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或写入失败</source>
        <translation>The TIFF exceeds 4 GB or could not be written</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制</source>
        <translation>The TIFF exceeds 4 GB</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或元数据写入失败</source>
        <translation>The TIFF exceeds 4 GB or its metadata could not be written</translation>
    </message>
    <message>
        <source>TIFF 元数据写入失败</source>
        <translation>Could not write the TIFF metadata</translation>
    </message>
    <message>
        <source>TIFF 目录写入失败</source>
        <translation>Could not write the TIFF directory</translation>
    </message>
    <message>
        <source>TIFF 输出已取消，未修改目标文件</source>
        <translation>TIFF output cancelled; the target file was not changed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/image_save_service</name>
    <message>
        <source>源文件路径为空</source>
        <translation>The source file path is empty</translation>
    </message>
    <message>
        <source>源文件不是可写的单页图片，不能用当前页覆盖：%1</source>
        <translation>The source file is not a writable single-page image and cannot be overwritten with the current page: %1</translation>
    </message>
    <message>
        <source>当前页无图像</source>
        <translation>The current page has no image</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>文件已保存，但当前页面可能需要重新打开才能显示最新内容。</source>
        <translation>The file was saved, but the current page may need to be reopened to show the latest content.</translation>
    </message>
    <message>
        <source>当前无文档</source>
        <translation>No document is open</translation>
    </message>
    <message>
        <source>页面索引越界</source>
        <translation>Page index out of range</translation>
    </message>
    <message>
        <source>未选择保存位置</source>
        <translation>No save location chosen</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>输出文件夹为空</source>
        <translation>No output folder given</translation>
    </message>
    <message>
        <source>输出文件夹不存在：%1</source>
        <translation>The output folder does not exist: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/source_image_loader</name>
    <message>
        <source>无法加载预览: %1</source>
        <translation>Cannot load the preview: %1</translation>
    </message>
    <message>
        <source>预览第 1 页，共 %1 页：%2（双击打开全部页面）</source>
        <translation>Previewing page 1 of %1: %2 (double-click to open all pages)</translation>
    </message>
    <message>
        <source>预览: %1（双击打开）</source>
        <translation>Preview: %1 (double-click to open)</translation>
    </message>
    <message>
        <source>不支持的文件类型：%1</source>
        <translation>Unsupported file type: %1</translation>
    </message>
    <message>
        <source>无法插入 %1 的第 %2 页：%3</source>
        <translation>Cannot insert page %2 of %1: %3</translation>
    </message>
    <message>
        <source>已将文本层扁平化为图片页面：%1</source>
        <translation>The text layer was flattened into image pages: %1</translation>
    </message>
    <message>
        <source>文件未生成可插入页面：%1</source>
        <translation>The file gave no pages to insert: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/ofd/ofdwriter</name>
    <message>
        <source>第 %1 页缺少必要的页面信息，无法生成 OFD。</source>
        <translation>Page %1 lacks required page information; the OFD cannot be created.</translation>
    </message>
    <message>
        <source>无法创建临时目录</source>
        <translation>Cannot create a temporary folder</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>第 %1 页无法读取图像</source>
        <translation>Cannot read the image of page %1</translation>
    </message>
    <message>
        <source>第 %1 页 JPEG 编码失败</source>
        <translation>JPEG encoding failed for page %1</translation>
    </message>
    <message>
        <source>无页面可导出</source>
        <translation>No pages to export</translation>
    </message>
    <message>
        <source>第 %1 页没有可写出的页面图像</source>
        <translation>Page %1 has no page image to write</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/pdf/pdfiumwrapper</name>
    <message>
        <source>无法打开文件</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>文件格式无效</source>
        <translation>Invalid file format</translation>
    </message>
    <message>
        <source>文件需要密码</source>
        <translation>The file requires a password</translation>
    </message>
    <message>
        <source>未知错误 (%1)</source>
        <translation>Unknown error (%1)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/book_rectification_engine</name>
    <message>
        <source>书籍校正边界无效</source>
        <translation>The book boundary is invalid</translation>
    </message>
    <message>
        <source>无法按书籍边界提取页面</source>
        <translation>Cannot extract the page along the book boundary</translation>
    </message>
    <message>
        <source>曲面书页展平失败</source>
        <translation>Flattening the curved book page failed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/finger_removal</name>
    <message>
        <source>手指清理未完成，已保留当前页面</source>
        <translation>Finger clean-up did not finish; the current page was kept</translation>
    </message>
    <message>
        <source>未发现可安全清理的边缘手指区域，已保留原图</source>
        <translation>No finger area at the page edges could be cleaned safely; the original image was kept</translation>
    </message>
    <message>
        <source>未能可靠识别手指，已保留原图</source>
        <translation>Fingers could not be recognised reliably; the original image was kept</translation>
    </message>
    <message>
        <source>已清理边缘手指并重建纸张背景；被遮挡文字无法恢复，可从原图重新处理</source>
        <translation>Fingers at the page edges were removed and the paper rebuilt; covered text cannot be restored, so process the original again if needed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/single_page_rectification_engine</name>
    <message>
        <source>单张展平输入图像为空</source>
        <translation>The image to flatten is empty</translation>
    </message>
    <message>
        <source>单张展平已取消</source>
        <translation>Flattening was cancelled</translation>
    </message>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>The page segmentation model is unavailable</translation>
    </message>
    <message>
        <source>未识别到可展平的单页</source>
        <translation>No page to flatten was found</translation>
    </message>
    <message>
        <source>检测到多个页面；可选择分别展平并保留原图，或用展平结果替换原图</source>
        <translation>Several pages were found; flatten them separately and keep the original, or replace the original with the flattened pages</translation>
    </message>
    <message>
        <source>页面模型未能生成可靠的四个角点</source>
        <translation>The page model gave no reliable four corners</translation>
    </message>
    <message>
        <source>曲面展平不可用，已仅完成四点透视矫正</source>
        <translation>Curved flattening is unavailable; only the four-point perspective correction was made</translation>
    </message>
    <message>
        <source>曲面单页展平失败</source>
        <translation>Flattening the curved page failed</translation>
    </message>
    <message>
        <source>曲面展平结果缺少可验证的非线性几何映射</source>
        <translation>The curved flattening has no verifiable non-linear geometry mapping</translation>
    </message>
    <message>
        <source>未能确认页面四角与真实边缘一致</source>
        <translation>The page corners could not be confirmed against real edges</translation>
    </message>
    <message>
        <source>页面四点透视矫正失败</source>
        <translation>The four-point perspective correction failed</translation>
    </message>
    <message>
        <source>页面透视结果缺少可验证的几何映射</source>
        <translation>The perspective result has no verifiable geometry mapping</translation>
    </message>
    <message>
        <source>拍摄时冻结的单页边界无效</source>
        <translation>The page boundary frozen at capture is invalid</translation>
    </message>
    <message>
        <source>页面边界未能生成可靠的四个角点</source>
        <translation>The page boundary gave no reliable four corners</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/planar_rect_cropper</name>
    <message>
        <source>检测到拍摄透视，已按四条实体边校正</source>
        <translation>Camera perspective detected; corrected along the four physical edges</translation>
    </message>
    <message>
        <source>无法创建扶正图像</source>
        <translation>Cannot create the straightened image</translation>
    </message>
    <message>
        <source>扶正后的裁剪矩形无效</source>
        <translation>The crop rectangle after straightening is invalid</translation>
    </message>
    <message>
        <source>方向识别不可用，已保持原方向</source>
        <translation>Orientation detection is unavailable; the original orientation was kept</translation>
    </message>
    <message>
        <source>裁剪图像为空</source>
        <translation>The image to crop is empty</translation>
    </message>
    <message>
        <source>未找到可靠的平面材料候选区域</source>
        <translation>No reliable flat document region was found</translation>
    </message>
    <message>
        <source>候选实体边区域无效</source>
        <translation>The candidate edge region is invalid</translation>
    </message>
    <message>
        <source>暂时无法分析文档边界</source>
        <translation>The document edges cannot be analysed right now</translation>
    </message>
    <message>
        <source>第 %1 条实体边缺少连续图像证据</source>
        <translation>Edge %1 has no continuous evidence in the image</translation>
    </message>
    <message>
        <source>第 %1 条边受反光或阴影影响，已使用稳定预览边界</source>
        <translation>Edge %1 is affected by glare or shadow; the stable preview edge was used</translation>
    </message>
    <message>
        <source>四条实体边无法形成可靠矩形</source>
        <translation>The four edges do not form a reliable rectangle</translation>
    </message>
    <message>
        <source>原图实体边界无效</source>
        <translation>The document edges in the original image are invalid</translation>
    </message>
    <message>
        <source>材料存在明显透视或不可见边，请重新摆正</source>
        <translation>The document is visibly tilted or an edge is hidden; please straighten it</translation>
    </message>
    <message>
        <source>材料接触或超出画面边缘，请重新摆放</source>
        <translation>The document touches or goes beyond the edge of the picture; please reposition it</translation>
    </message>
    <message>
        <source>无法创建透视校正图像</source>
        <translation>Cannot create the perspective-corrected image</translation>
    </message>
    <message>
        <source>图像处理出错，无法完成裁剪</source>
        <translation>An image processing error stopped the crop</translation>
    </message>
    <message>
        <source>内存不足，无法完成裁剪</source>
        <translation>Not enough memory to finish the crop</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/page_utility_tool</name>
    <message>
        <source>书页四边界无法建立曲面展平网格</source>
        <translation>The four page edges cannot form a curved flattening grid</translation>
    </message>
    <message>
        <source>页面边界不足以建立文字结构展平网格</source>
        <translation>The page boundary is not enough for a text-structure flattening grid</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_model</name>
    <message>
        <source>无法读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>JSON 无效: %1 (%2)</source>
        <translation>Invalid JSON: %1 (%2)</translation>
    </message>
    <message>
        <source>%1页面实例分割模型包不存在: %2</source>
        <translation>%1 page segmentation model package not found: %2</translation>
    </message>
    <message>
        <source>性能优先</source>
        <translation>Speed-first</translation>
    </message>
    <message>
        <source>质量优先</source>
        <translation>Quality-first</translation>
    </message>
    <message>
        <source>页面实例分割模型 manifest 契约无效</source>
        <translation>The page segmentation model manifest is invalid</translation>
    </message>
    <message>
        <source>页面实例分割模型包缺少输出契约、标签或许可证</source>
        <translation>The page segmentation model package lacks its output contract, labels or licence</translation>
    </message>
    <message>
        <source>页面实例分割模型文件缺失或 SHA-256 不匹配</source>
        <translation>The page segmentation model file is missing or its SHA-256 does not match</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_segmenter</name>
    <message>
        <source>输入图片为空</source>
        <translation>The input image is empty</translation>
    </message>
    <message>
        <source>模型输出缺失或包含 NaN/Inf</source>
        <translation>The model output is missing or contains NaN/Inf</translation>
    </message>
    <message>
        <source>模型输出 shape 与 manifest 契约不一致</source>
        <translation>The model output shape does not match the manifest</translation>
    </message>
    <message>
        <source>模型输出数据长度无效</source>
        <translation>Invalid model output length</translation>
    </message>
    <message>
        <source>模型输出包含无效或越界页面框</source>
        <translation>The model output contains invalid or out-of-range page boxes</translation>
    </message>
    <message>
        <source>页面实例分割处理失败</source>
        <translation>Page segmentation failed</translation>
    </message>
    <message>
        <source>内存不足，无法缩放输入图片</source>
        <translation>Not enough memory to scale the input image</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-recognition/recognition/recognition_gateway</name>
    <message>
        <source>文字识别暂不可用，请重启软件后重试；若问题持续，请联系技术支持。</source>
        <translation>Text recognition is unavailable. Please restart the program and try again; if the problem persists, contact technical support.</translation>
    </message>
    <message>
        <source>文字识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>Text recognition failed. Please try again; if the problem persists, contact technical support.</translation>
    </message>
    <message>
        <source>条码识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>Barcode recognition failed. Please try again; if the problem persists, contact technical support.</translation>
    </message>
    <message>
        <source>OCR 输入图像为空</source>
        <translation>The OCR input image is empty</translation>
    </message>
    <message>
        <source>条码识别输入图像为空</source>
        <translation>The barcode recognition input image is empty</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/clipboard/clipboardimagewriter</name>
    <message>
        <source>复制失败：图像为空</source>
        <translation>Copy failed: the image is empty</translation>
    </message>
    <message>
        <source>复制失败：系统剪贴板不可用</source>
        <translation>Copy failed: the system clipboard is not available</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/nativefiledialoghelper</name>
    <message>
        <source>文件已存在</source>
        <translation>File already exists</translation>
    </message>
    <message>
        <source>按所选格式补上扩展名后，文件名变为“%1”，该文件已存在。要替换它吗？</source>
        <translation>With the extension of the chosen format the file name becomes “%1”, and that file already exists. Replace it?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>另外 %1 个文件</source>
        <translation>and %1 more files</translation>
    </message>
    <message>
        <source>以下文件格式不受支持，已忽略：</source>
        <translation>These file formats are not supported and were skipped:</translation>
    </message>
    <message>
        <source>所选文件格式不受支持，请重新选择：</source>
        <translation>The selected file format is not supported. Please choose again:</translation>
    </message>
    <message>
        <source>不支持的文件格式</source>
        <translation>Unsupported file format</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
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
    <name>Quillo::doc-ui/pages/welcomepage</name>
    <message>
        <source>开始处理文档</source>
        <translation>Start working on documents</translation>
    </message>
    <message>
        <source>导入文件，或使用高拍仪、扫描仪采集</source>
        <translation>Import files, or capture with a document camera or scanner</translation>
    </message>
    <message>
        <source>松开鼠标，打开文件 / 文件夹</source>
        <translation>Release to open the files / folders</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>导入来源</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>图片、PDF、OFD 与文件夹批量导入</source>
        <translation>Images, PDF, OFD and whole folders</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>导入文件夹</source>
        <translation>Import folder</translation>
    </message>
    <message>
        <source>批量图片与混合文档</source>
        <translation>Batches of images and mixed documents</translation>
    </message>
    <message>
        <source>高拍仪</source>
        <translation>Document camera</translation>
    </message>
    <message>
        <source>扫描仪</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>连接高拍仪，拍摄文档</source>
        <translation>Connect a document camera and capture documents</translation>
    </message>
    <message>
        <source>连接扫描仪，批量扫描</source>
        <translation>Connect a scanner and scan in batches</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>User agreement</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>Privacy policy</translation>
    </message>
    <message>
        <source>Copyright © 2026 %1. 保留所有权利。</source>
        <translation>Copyright © 2026 %1. All rights reserved.</translation>
    </message>
</context>
<context>
    <name>ImageCompareWindow</name>
    <message>
        <source>同屏对比</source>
        <translation>Compare side by side</translation>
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
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>打开文件(&amp;O)…</source>
        <translation>&amp;Open file…</translation>
    </message>
    <message>
        <source>打开文件夹(&amp;D)…</source>
        <translation>Open fol&amp;der…</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>打印(&amp;P)…</source>
        <translation>&amp;Print…</translation>
    </message>
    <message>
        <source>导出(&amp;E)…</source>
        <translation>&amp;Export…</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>撤回(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>恢复(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>Scanner capture</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>Document camera capture</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>请先打开文档并进入编辑界面。</source>
        <translation>Open a document and enter the editor first.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>安全离开结果与待打开来源不匹配，已保留当前文档</source>
        <translation>The leave result does not match the pending source; the current document stays open</translation>
    </message>
    <message>
        <source>清空批准结果没有对应的采集会话，已忽略</source>
        <translation>No capture session belongs to this clear approval; ignored</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Confirm exit</translation>
    </message>
    <message>
        <source>确定要退出软件吗？</source>
        <translation>Quit the program?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>最近打开项不存在，已移除记录</source>
        <translation>The recent item no longer exists; its record was removed</translation>
    </message>
    <message>
        <source>已有换文件请求正在等待确认</source>
        <translation>A request to switch files is already waiting for confirmation</translation>
    </message>
    <message>
        <source>无法打开所选文件夹</source>
        <translation>The selected folder cannot be opened</translation>
    </message>
    <message>
        <source>当前文件类型不受支持，未修改现有文档</source>
        <translation>This file type is not supported; the current document was not changed</translation>
    </message>
    <message>
        <source>无法启动工作区文档打开任务</source>
        <translation>The document cannot be opened in the workspace</translation>
    </message>
    <message>
        <source>此版本尚未提供设备采集</source>
        <translation>Device capture is not available in this version yet</translation>
    </message>
    <message>
        <source>返回首页</source>
        <translation>Back to start</translation>
    </message>
    <message>
        <source>此版本尚未提供同屏对比</source>
        <translation>Side-by-side comparison is not available in this version yet</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow_capture</name>
    <message>
        <source>已有文档切换请求正在等待确认</source>
        <translation>A document switch request is already waiting for confirmation</translation>
    </message>
    <message>
        <source>正在准备采集会话编辑工作区…</source>
        <translation>Preparing the capture session editing workspace…</translation>
    </message>
    <message>
        <source>新建采集</source>
        <translation>New capture</translation>
    </message>
    <message>
        <source>新的采集结果将替换当前文档，是否继续？</source>
        <translation>The new capture result will replace the current document. Continue?</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法打开采集会话</source>
        <translation>The capture session cannot be opened</translation>
    </message>
    <message>
        <source>采集页面已直接移交到编辑器</source>
        <translation>The captured pages were handed straight to the editor</translation>
    </message>
    <message>
        <source>采集插页位置已失效，请重新选择</source>
        <translation>The insert position is no longer valid; please choose again</translation>
    </message>
    <message>
        <source>已有文档切换或清空请求正在等待处理</source>
        <translation>A document switch or clear request is already waiting</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>The capture session to clear no longer exists</translation>
    </message>
    <message>
        <source>清空当前采集</source>
        <translation>Clear the current capture</translation>
    </message>
    <message>
        <source>将删除页面队列中的 %1 页、相关自动保存结果%2，并开始一个新的空白采集文档。%3此操作不可撤销。</source>
        <translation>This deletes the %1 pages in the page queue and the related autosaved results%2, and starts a new blank capture document. %3This cannot be undone.</translation>
    </message>
    <message>
        <source>，以及编辑器中的对应采集文档</source>
        <translation>, as well as the matching capture document in the editor</translation>
    </message>
    <message>
        <source>编辑器中的未保存修改也会被删除。</source>
        <translation>Unsaved changes in the editor are deleted as well. </translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>无法清空当前采集</source>
        <translation>The current capture cannot be cleared</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/appsettingsdialog</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/apptopnav</name>
    <message>
        <source>高拍仪采集</source>
        <translation>Camera capture</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>Scanner capture</translation>
    </message>
    <message>
        <source>编辑处理</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/browsefilewidget</name>
    <message>
        <source>双击打开</source>
        <translation>Double-click to open</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/devicemanagementsettingspage</name>
    <message>
        <source>由企业管理员完成一次绑定。绑定后客户端会静默上报，软件升级、覆盖重装和清除普通应用数据都不会解除绑定。</source>
        <translation>An enterprise administrator binds this computer once. Afterwards the client reports silently; upgrades, reinstalling and clearing ordinary application data do not remove the binding.</translation>
    </message>
    <message>
        <source>企业后台绑定</source>
        <translation>Enterprise server binding</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>例如：https://audit.example.com 或 http://192.168.1.10:8080</source>
        <translation>e.g. https://audit.example.com or http://192.168.1.10:8080</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>例如：财务部扫描电脑</source>
        <translation>e.g. Finance scanning PC</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>设备码</source>
        <translation>Device code</translation>
    </message>
    <message>
        <source>接入密码</source>
        <translation>Access password</translation>
    </message>
    <message>
        <source>输入后台设置的设备接入密码</source>
        <translation>Enter the device access password set on the server</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>设备码由系统自动生成，不能手动修改。更换服务器地址或设备名称时，请先点击“修改绑定信息”并输入接入密码。</source>
        <translation>The device code is generated automatically and cannot be edited. To change the server address or the device name, click “Change binding” and enter the access password first.</translation>
    </message>
    <message>
        <source>绑定后台</source>
        <translation>Bind to server</translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>修改绑定信息</source>
        <translation>Change binding</translation>
    </message>
    <message>
        <source>最近验证：%1</source>
        <translation>Last verified: %1</translation>
    </message>
    <message>
        <source>输入后台地址和接入密码完成绑定</source>
        <translation>Enter the server address and access password to bind</translation>
    </message>
    <message>
        <source>正在验证企业后台连接…</source>
        <translation>Verifying the connection to the enterprise server…</translation>
    </message>
    <message>
        <source>请输入设备接入密码。保存修改时将由企业后台验证，密码不会保存在本机。</source>
        <translation>Enter the device access password. The enterprise server checks it when you save; the password is not stored on this computer.</translation>
    </message>
    <message>
        <source>输入至少 8 位接入密码</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <source>密码至少需要 8 位</source>
        <translation>The password needs at least 8 characters</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>继续修改</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>使用未加密的 HTTP 连接？</source>
        <translation>Use an unencrypted HTTP connection?</translation>
    </message>
    <message>
        <source>接入密码将以明文发送到以下地址，同一网络中的其他人可能截获它：
%1

建议改用 HTTPS 地址。只有在受信任的内部网络中，才应由管理员确认继续使用 HTTP。</source>
        <translation>The access password will be sent in plain text to these addresses, where others on the same network may intercept it:
%1

Use an HTTPS address if you can. Only an administrator on a trusted internal network should continue with HTTP.</translation>
    </message>
    <message>
        <source>我是管理员，仍使用 HTTP</source>
        <translation>I'm the administrator, use HTTP</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/helppopup</name>
    <message>
        <source>是一款聚焦「采、编、看」核心流程的全流程图像软件，覆盖图像的采集、编辑与查看。

支持导入 JPG、PNG、TIFF、PDF、OFD 等格式的文件；查看时可旋转、缩放和全屏浏览；编辑时提供色彩模式、文字识别、二维码识别、文字提取、裁剪、水印添加、批量重命名以及多种格式导出等功能。

支持常见的高拍仪和扫描仪，采集时即可对图像进行优化处理。

适用于文档扫描、图片编辑和图像采集等场景，可在 Windows、macOS 和 Linux 上使用，一个入口即可连接多种设备完成扫描。</source>
        <translation> is an imaging program built around capturing, editing and viewing documents.

It imports JPG, PNG, TIFF, PDF and OFD files; you can rotate, zoom and view them full screen, and edit them with colour modes, text recognition, QR code recognition, text extraction, cropping, watermarks, batch renaming and export to many formats.

Common document cameras and scanners are supported, and images can be enhanced while they are captured.

It serves document scanning, picture editing and image capture on Windows, macOS and Linux, with one entry point for scanning from many devices.</translation>
    </message>
    <message>
        <source>图像编辑
  • 旋转 / 翻转 / 自动纠偏
  • 色彩调节（对比度、锐度、清晰度、饱和度）
  • 色彩模式切换（彩色 / 灰度 / 黑白 / 印章红）
  • 框选、专业裁剪、去边框
  • 水印添加

文字与识别
  • 离线文字识别（OCR）
  • 二维码 / 条形码识别
  • 文字提取并导出为 TXT / Word

批量处理
  • 批量旋转、裁剪、色彩优化
  • 批量重命名 / 统一尺寸
  • 多格式批量导出（PNG / JPG / PDF）

文件支持
  • 导入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • 导出：PNG, JPG, PDF, TXT, DOCX</source>
        <translation>Image editing
  • Rotate / flip / automatic deskew
  • Colour adjustment (contrast, sharpness, clarity, saturation)
  • Colour modes (colour / grey / black and white / seal red)
  • Selection, precise cropping, border removal
  • Watermarks

Text and recognition
  • Offline text recognition (OCR)
  • QR code / barcode recognition
  • Text extraction and export to TXT / Word

Batch processing
  • Batch rotate, crop and colour optimisation
  • Batch rename / uniform size
  • Batch export to several formats (PNG / JPG / PDF)

Files
  • Import: JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • Export: PNG, JPG, PDF, TXT, DOCX</translation>
    </message>
    <message>
        <source>Q: 文字识别不可用怎么办？
A: 请重启软件后重试；如果仍然不可用，请检查安装是否完整或联系技术支持。

Q: PDF 打开失败？
A: 请确认文件没有损坏或加密，然后重新打开；如果其他 PDF 也无法打开，请联系技术支持。

Q: OFD 文件无法打开？
A: 请确认文件有效且没有损坏；如果其他 OFD 也无法打开，请联系技术支持。</source>
        <translation>Q: Text recognition does not work?
A: Restart the program and try again; if it still does not work, check that the installation is complete or contact support.

Q: A PDF does not open?
A: Make sure the file is neither damaged nor encrypted and open it again; if other PDF files do not open either, contact support.

Q: An OFD file does not open?
A: Make sure the file is valid and not damaged; if other OFD files do not open either, contact support.</translation>
    </message>
    <message>
        <source> v%1

致力于打造高效、易用的文档处理工具，为文档扫描、图片编辑和图像采集场景提供一站式解决方案。

如有问题或建议，请通过以下方式联系我们：
  邮箱：support@vellumo.cn
  网站：https://www.vellumo.cn</source>
        <translation> v%1

We build efficient, easy-to-use document tools: one place for scanning documents, editing pictures and capturing images.

For questions or suggestions, contact us:
  E-mail: support@vellumo.cn
  Web: https://www.vellumo.cn</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>软件概述</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>功能介绍</source>
        <translation>Features</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>1. 软件概述</source>
        <translation>1. Overview</translation>
    </message>
    <message>
        <source>2. 功能介绍</source>
        <translation>2. Features</translation>
    </message>
    <message>
        <source>3. 常见问题</source>
        <translation>3. Frequently asked questions</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/runtimelogpage</name>
    <message>
        <source>运行日志</source>
        <translation>Runtime log</translation>
    </message>
    <message>
        <source>这里记录软件运行过程中的关键信息。遇到打不开文件、扫描不到设备或闪退时，可以导出日志发给技术人员排查。</source>
        <translation>The key events of the running program are recorded here. If a file does not open, a device is not found or the program closes unexpectedly, export the log and send it to a technician.</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>导出 TXT</source>
        <translation>Export TXT</translation>
    </message>
    <message>
        <source>保存位置：%1</source>
        <translation>Location: %1</translation>
    </message>
    <message>
        <source>暂无日志。</source>
        <translation>No log yet.</translation>
    </message>
    <message>
        <source>最后刷新：%1    文件大小：%2 KB</source>
        <translation>Last refreshed: %1    File size: %2 KB</translation>
    </message>
    <message>
        <source>日志已复制到剪贴板。</source>
        <translation>The log was copied to the clipboard.</translation>
    </message>
    <message>
        <source>运行日志-%1.txt</source>
        <translation> runtime log-%1.txt</translation>
    </message>
    <message>
        <source>导出运行日志</source>
        <translation>Export runtime log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>日志已导出：%1</source>
        <translation>Log exported: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/settingspopup</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>General</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>Device management</translation>
    </message>
    <message>
        <source>运行日志</source>
        <translation>Runtime log</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source> v%1

一款聚焦「采、编、看」的全流程图像软件，支持 JPG/PNG/TIFF/PDF/OFD 等多格式文件导入，提供旋转、裁剪、色彩优化、文字识别、二维码识别、水印添加、批量重命名与多格式导出等功能。

兼容 Windows / macOS / Linux（UOS、银河麒麟）。</source>
        <translation> v%1

An imaging program for capturing, editing and viewing documents. It imports JPG/PNG/TIFF/PDF/OFD files and offers rotation, cropping, colour optimisation, text recognition, QR code recognition, watermarks, batch renaming and export to many formats.

Runs on Windows / macOS / Linux (UOS, Kylin).</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>文档显示质量</source>
        <translation>Document display quality</translation>
    </message>
    <message>
        <source>影响 PDF/OFD 等文档打开后的预览清晰度。修改后从下一次打开文档开始生效。</source>
        <translation>How sharp PDF, OFD and similar documents look once opened. A change applies from the next document you open.</translation>
    </message>
    <message>
        <source>预设:</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>标准（150 DPI）</source>
        <translation>Standard (150 DPI)</translation>
    </message>
    <message>
        <source>高清（200 DPI）</source>
        <translation>High (200 DPI)</translation>
    </message>
    <message>
        <source>超清（300 DPI，默认）</source>
        <translation>Very high (300 DPI, default)</translation>
    </message>
    <message>
        <source>文字识别效果</source>
        <translation>Text recognition</translation>
    </message>
    <message>
        <source>影响文字识别和需要识别文字的导出结果。修改后需重启软件才能生效。</source>
        <translation>Affects text recognition and the exports that need it. A change applies after the program restarts.</translation>
    </message>
    <message>
        <source>识别效果优先（推荐）</source>
        <translation>Accuracy first (recommended)</translation>
    </message>
    <message>
        <source>识别速度优先</source>
        <translation>Speed first</translation>
    </message>
    <message>
        <source>文字识别设置已保存</source>
        <translation>Text recognition setting saved</translation>
    </message>
    <message>
        <source>新的文字识别设置将在重启软件后生效。</source>
        <translation>The new text recognition setting applies after the program restarts.</translation>
    </message>
    <message>
        <source>AI 推理资源占用</source>
        <translation>AI inference resources</translation>
    </message>
    <message>
        <source>适用于 OCR 和书籍页面识别，只调整 CPU 线程、推理内存复用和模型释放策略，不降低识别效果。低配置电脑建议选择“低内存”。修改后重启软件生效。</source>
        <translation>Applies to OCR and book page recognition. It only changes CPU threads, inference memory reuse and when models are released, never the recognition quality. On a low-end computer choose “Low memory”. A change applies after the program restarts.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automatic (recommended)</translation>
    </message>
    <message>
        <source>低内存</source>
        <translation>Low memory</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>高性能</source>
        <translation>High performance</translation>
    </message>
    <message>
        <source>AI 推理资源设置已保存</source>
        <translation>AI inference setting saved</translation>
    </message>
    <message>
        <source>新的资源策略将在重启软件后生效。</source>
        <translation>The new resource policy applies after the program restarts.</translation>
    </message>
    <message>
        <source>页面识别效果</source>
        <translation>Page recognition</translation>
    </message>
    <message>
        <source>影响书籍双页识别、单页裁切和展平效果。速度优先为默认设置；修改后需重启软件才能生效。</source>
        <translation>Affects book spread detection, single-page cropping and flattening. Speed first is the default; a change applies after the program restarts.</translation>
    </message>
    <message>
        <source>速度优先（默认）</source>
        <translation>Speed first (default)</translation>
    </message>
    <message>
        <source>效果优先</source>
        <translation>Quality first</translation>
    </message>
    <message>
        <source>页面识别设置已保存</source>
        <translation>Page recognition setting saved</translation>
    </message>
    <message>
        <source>新的页面识别设置将在重启软件后生效。</source>
        <translation>The new page recognition setting applies after the program restarts.</translation>
    </message>
    <message>
        <source>最近文件与隐私</source>
        <translation>Recent files and privacy</translation>
    </message>
    <message>
        <source>记录最近打开文件</source>
        <translation>Remember recently opened files</translation>
    </message>
    <message>
        <source>关闭后不再显示和写入最近打开记录；已有记录会同时清空。</source>
        <translation>When off, recently opened files are neither shown nor recorded, and the existing list is cleared.</translation>
    </message>
    <message>
        <source>最近打开记录</source>
        <translation>Recently opened files</translation>
    </message>
    <message>
        <source>清除记录</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>退出时清理缓存</source>
        <translation>Clear the cache on exit</translation>
    </message>
    <message>
        <source>退出后删除页面、编辑历史和采集缓存，不影响原文档及已保存文件；未保存的采集内容不会保留。其他实例运行时暂缓清理。</source>
        <translation>Deletes the page, edit history and capture caches after exit. Original documents and saved files are not touched; unsaved captures are not kept. While another instance runs, the clean-up waits.</translation>
    </message>
    <message>
        <source>清除最近打开记录</source>
        <translation>Clear recently opened files</translation>
    </message>
    <message>
        <source>清除后，欢迎页不再显示这些最近打开项。此操作不会删除原文件。</source>
        <translation>The welcome page will no longer show these recent items. The files themselves are not deleted.</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restore default settings</translation>
    </message>
    <message>
        <source>可按范围恢复高拍仪、扫描仪及其他已保存的设置。文档和最近打开记录不会被删除。</source>
        <translation>Restore the saved settings of the document camera, the scanner and more, group by group. Documents and the recent-file list are not deleted.</translation>
    </message>
    <message>
        <source>选择要恢复的设置…</source>
        <translation>Choose settings to restore…</translation>
    </message>
    <message>
        <source>恢复所选设置</source>
        <translation>Restore selected</translation>
    </message>
    <message>
        <source>选择需要恢复的范围。恢复后无法撤销；采集页面中的设置会在重新进入页面或重启应用后生效。</source>
        <translation>Choose what to restore. This cannot be undone; capture page settings apply when the page is entered again or the program restarts.</translation>
    </message>
    <message>
        <source>常规设置</source>
        <translation>General settings</translation>
    </message>
    <message>
        <source>文档显示质量、文字识别、处理速度、导出和隐私设置。</source>
        <translation>Document display quality, text recognition, processing speed, export and privacy.</translation>
    </message>
    <message>
        <source>高拍仪设置</source>
        <translation>Document camera settings</translation>
    </message>
    <message>
        <source>设备选择、页面模式、色彩处理、裁切、展平和自定义处理。</source>
        <translation>Device, page mode, colour, cropping, flattening and custom processing.</translation>
    </message>
    <message>
        <source>扫描仪设置</source>
        <translation>Scanner settings</translation>
    </message>
    <message>
        <source>设备选择、来源、分辨率、色彩、亮度和扫描后处理。</source>
        <translation>Device, source, resolution, colour, brightness and post-processing.</translation>
    </message>
    <message>
        <source>保存与导出</source>
        <translation>Saving and export</translation>
    </message>
    <message>
        <source>采集保存目录、格式、命名规则、快速保存和默认导出质量。</source>
        <translation>Capture folder, format, naming rule, quick save and default export quality.</translation>
    </message>
    <message>
        <source>界面个性化</source>
        <translation>Interface personalisation</translation>
    </message>
    <message>
        <source>窗口布局、画布工具样式和已关闭的操作提示。</source>
        <translation>Window layout, canvas tool styles and dismissed hints.</translation>
    </message>
    <message>
        <source>所选设置已恢复。文字识别设置将在重启软件后生效；其他设置请重新进入相应页面或重启软件后使用。</source>
        <translation>The selected settings were restored. The text recognition setting applies after a restart; for the others, enter their page again or restart the program.</translation>
    </message>
    <message>
        <source>所选设置已恢复。相关设置将在重新进入相应页面或重启软件后生效。</source>
        <translation>The selected settings were restored. They apply when their page is entered again or the program restarts.</translation>
    </message>
    <message>
        <source>已恢复默认设置</source>
        <translation>Default settings restored</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/zoomcontrol</name>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/tools/tool_registry</name>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>图像调整</source>
        <translation>Image adjustment</translation>
    </message>
    <message>
        <source>90° 旋转、翻转、自定义角度、自动识别文字方向</source>
        <translation>90° turns, flips, any angle, automatic text orientation</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>按比例裁去图像边缘，可将同一比例用于多张图片</source>
        <translation>Trim the image edges by proportion; the same proportion can be used for many images</translation>
    </message>
    <message>
        <source>调整图片大小</source>
        <translation>Resize image</translation>
    </message>
    <message>
        <source>按目标尺寸或比例缩放</source>
        <translation>Scale to a target size or by a ratio</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>Red/green letterhead</translation>
    </message>
    <message>
        <source>公文优化</source>
        <translation>Official documents</translation>
    </message>
    <message>
        <source>自动识别并增强公文顶部红/绿标题，尽量保护正文与印章</source>
        <translation>Find and strengthen the red or green heading of an official document while protecting the body text and seals</translation>
    </message>
    <message>
        <source>色相对比度</source>
        <translation>Contrast and sharpness</translation>
    </message>
    <message>
        <source>色彩调整</source>
        <translation>Colour adjustment</translation>
    </message>
    <message>
        <source>对比度 + 锐度 调节</source>
        <translation>Adjust contrast and sharpness</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>Text weight</translation>
    </message>
    <message>
        <source>增强或减淡文字笔画</source>
        <translation>Strengthen or lighten the strokes of text</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>彩色/灰度/黑白/自动/白底印章/证件底纹</source>
        <translation>Colour / grey / black and white / automatic / seal on white / ID background</translation>
    </message>
    <message>
        <source>文档增强</source>
        <translation>Document enhancement</translation>
    </message>
    <message>
        <source>智能处理</source>
        <translation>Smart processing</translation>
    </message>
    <message>
        <source>提白纸面、增强文字、清理灰底和小污点</source>
        <translation>Whiten the paper, strengthen text, clean grey backgrounds and small specks</translation>
    </message>
    <message>
        <source>文字提取</source>
        <translation>Extract text</translation>
    </message>
    <message>
        <source>无需联网，识别并提取当前页面中的文字</source>
        <translation>Recognise and extract the text of the current page, offline</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>Automatic flattening</translation>
    </message>
    <message>
        <source>自动识别页面并校正透视或弯曲变形</source>
        <translation>Find the page and correct perspective or curvature</translation>
    </message>
    <message>
        <source>二维码/条码</source>
        <translation>QR code / barcode</translation>
    </message>
    <message>
        <source>识别二维码和常见条形码，结果可一键复制</source>
        <translation>Read QR codes and common barcodes; copy the results with one click</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>Fill rounded corners</translation>
    </message>
    <message>
        <source>仅识别并自然补齐证件/卡片原有圆角，直角资料保持不变</source>
        <translation>Fills only the rounded corners of ID cards and cards; square documents stay as they are</translation>
    </message>
    <message>
        <source>图文水印</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>为当前页面添加文字水印，支持字体、颜色、位置和模式调整</source>
        <translation>Add a text watermark to the current page, with font, colour, position and mode</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>Uniform size</translation>
    </message>
    <message>
        <source>批量专属</source>
        <translation>Batch only</translation>
    </message>
    <message>
        <source>将所有页面统一到同一尺寸</source>
        <translation>Bring every page to the same size</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>Find blank pages</translation>
    </message>
    <message>
        <source>识别并选中疑似空白扫描页</source>
        <translation>Find and select scanned pages that look blank</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>Fill punch holes</translation>
    </message>
    <message>
        <source>装订孔/穿孔位置自动填充纸张底色</source>
        <translation>Fill binding and punch holes with the paper colour</translation>
    </message>
    <message>
        <source>去水印</source>
        <translation>Remove watermark</translation>
    </message>
    <message>
        <source>自动淡化常见浅色文字水印、平铺水印和底纹水印</source>
        <translation>Fade common light text, tiled and background watermarks</translation>
    </message>
    <message>
        <source>批量添加文字水印</source>
        <translation>Add a text watermark to many pages</translation>
    </message>
    <message>
        <source>去除黑边</source>
        <translation>Remove dark borders</translation>
    </message>
    <message>
        <source>检测与边缘相连的扫描暗边并修复为纸张底色（不裁切尺寸）</source>
        <translation>Find dark scan borders touching the edge and paint them in the paper colour (the size stays)</translation>
    </message>
    <message>
        <source>自动纠偏</source>
        <translation>Automatic deskew</translation>
    </message>
    <message>
        <source>霍夫线检测倾角并旋转校正</source>
        <translation>Measure the skew from straight lines and rotate it away</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/appsettingsdialog</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/barcoderesultpanel</name>
    <message>
        <source>条码识别结果</source>
        <translation>Barcode results</translation>
    </message>
    <message>
        <source>全部复制</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>关闭条码识别结果</source>
        <translation>Close the barcode results</translation>
    </message>
    <message>
        <source>未识别到条码</source>
        <translation>No barcode found</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/browsefilewidget</name>
    <message>
        <source>双击打开</source>
        <translation>Double-click to open</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/canvascontextbar</name>
    <message>
        <source>线宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>块度</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>搜索字体</source>
        <translation>Search fonts</translation>
    </message>
    <message>
        <source>加粗</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>字色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>选择文字颜色</source>
        <translation>Choose the text colour</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>选择描边颜色</source>
        <translation>Choose the stroke colour</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>选择填充颜色</source>
        <translation>Choose the fill colour</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/exportformatpopover</name>
    <message>
        <source>选择导出格式</source>
        <translation>Choose the export format</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel</name>
    <message>
        <source>返回文件夹文件列表</source>
        <translation>Back to the folder's file list</translation>
    </message>
    <message>
        <source>页面预览</source>
        <translation>Page preview</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>暂无页面</source>
        <translation>No pages yet</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>删除选中页面</source>
        <translation>Delete the checked pages</translation>
    </message>
    <message>
        <source>按格式全选</source>
        <translation>Select by format</translation>
    </message>
    <message>
        <source>已选 0/0</source>
        <translation>0/0 selected</translation>
    </message>
    <message>
        <source>切换单列/双列</source>
        <translation>One or two columns</translation>
    </message>
    <message>
        <source>全部图片</source>
        <translation>All images</translation>
    </message>
    <message>
        <source>全部 PDF</source>
        <translation>All PDF</translation>
    </message>
    <message>
        <source>全部 OFD</source>
        <translation>All OFD</translation>
    </message>
    <message>
        <source>暂无可打开的保存位置</source>
        <translation>No location to open yet</translation>
    </message>
    <message>
        <source>点击打开文件所在文件夹</source>
        <translation>Click to open the folder of the file</translation>
    </message>
    <message>
        <source>无法打开此位置：%1</source>
        <translation>Cannot open this location: %1</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>（未找到支持的文件，深度≤%1）</source>
        <translation>(No supported files found, depth ≤ %1)</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>%1 · %2 项</source>
        <translation>%1 · %2 items</translation>
    </message>
    <message>
        <source>切换单列</source>
        <translation>One column</translation>
    </message>
    <message>
        <source>切换双列</source>
        <translation>Two columns</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel_selection</name>
    <message>
        <source>待合并 %1/2</source>
        <translation>%1/2 to merge</translation>
    </message>
    <message>
        <source>已选 %1/%2</source>
        <translation>%1/%2 selected</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/insertpagestrip</name>
    <message>
        <source>从电脑插入到此处</source>
        <translation>Insert files here</translation>
    </message>
    <message>
        <source>扫描仪采集插入到此处</source>
        <translation>Scan and insert here</translation>
    </message>
    <message>
        <source>高拍仪采集插入到此处</source>
        <translation>Capture with the document camera and insert here</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/ocrresultpanel</name>
    <message>
        <source>OCR 识别结果</source>
        <translation>OCR results</translation>
    </message>
    <message>
        <source> 复制</source>
        <translation> Copy</translation>
    </message>
    <message>
        <source>收起 OCR 结果</source>
        <translation>Hide the OCR results</translation>
    </message>
    <message>
        <source>OCR 识别文字将显示在这里</source>
        <translation>Recognised text appears here</translation>
    </message>
    <message>
        <source>%1 行</source>
        <translation>%1 lines</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/pagethumbnail</name>
    <message>
        <source>第 %1 页</source>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/rotateparampanel</name>
    <message>
        <source>快捷旋转</source>
        <translation>Quick rotation</translation>
    </message>
    <message>
        <source>左转 90°</source>
        <translation>Rotate left 90°</translation>
    </message>
    <message>
        <source>右转 90°</source>
        <translation>Rotate right 90°</translation>
    </message>
    <message>
        <source>旋转 180°</source>
        <translation>Rotate 180°</translation>
    </message>
    <message>
        <source>自动识别方向</source>
        <translation>Automatic orientation</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <source>任意角度</source>
        <translation>Any angle</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/toolsidebar</name>
    <message>
        <source>单张</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>批量</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>  导出为</source>
        <translation>  Export as</translation>
    </message>
    <message>
        <source>  打印</source>
        <translation>  Print</translation>
    </message>
    <message>
        <source>敬请期待</source>
        <translation>Coming soon</translation>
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
<context>
    <name>SettingsPopup</name>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>更改界面语言将在重新启动应用后生效。</source>
        <translation>A new interface language applies after the program restarts.</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>跟随系统（%1）</source>
        <translation>Follow the system (%1)</translation>
    </message>
    <message>
        <source>界面语言已保存</source>
        <translation>Interface language saved</translation>
    </message>
    <message>
        <source>请重新启动应用以使用新的界面语言。当前文档不会被关闭。</source>
        <translation>Restart the program to use the new interface language. The open document stays open.</translation>
    </message>
    <message>
        <source>所选设置已恢复。界面语言和文字识别设置将在重启软件后生效。</source>
        <translation>The selected settings were restored. The interface language and text recognition settings apply after the program restarts.</translation>
    </message>
</context>
</TS>

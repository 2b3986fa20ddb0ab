<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CameraBrightness</name>
    <message>
        <source>设备亮度设置失败，请检查设备是否支持调节或被其他程序占用。</source>
        <translation>Could not set the device brightness. Check that the device supports it and that no other program is using it.</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>brightness</translation>
    </message>
</context>
<context>
    <name>CameraDeviceInfoPopover</name>
    <message>
        <source>设备角色与信息</source>
        <translation>Device role and information</translation>
    </message>
    <message>
        <source>设备角色</source>
        <translation>Device role</translation>
    </message>
    <message>
        <source>主摄像头</source>
        <translation>Main camera</translation>
    </message>
    <message>
        <source>副摄像头</source>
        <translation>Secondary camera</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>当前预览：%1 × %2</source>
        <translation>Current preview: %1 × %2</translation>
    </message>
    <message>
        <source>预览和拍照使用同一设备分辨率</source>
        <translation>Preview and photos use the same device resolution</translation>
    </message>
</context>
<context>
    <name>CameraSettingsPopover</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>恢复提示音、曝光补偿和预览格式</source>
        <translation>Restore the shutter sound, exposure compensation and preview format</translation>
    </message>
    <message>
        <source>重置摄像头设置</source>
        <translation>Reset camera settings</translation>
    </message>
    <message>
        <source>拍照提示音</source>
        <translation>Shutter sound</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>预览格式</source>
        <translation>Preview format</translation>
    </message>
    <message>
        <source>JPEG 优先（推荐）</source>
        <translation>JPEG first (recommended)</translation>
    </message>
    <message>
        <source>NV12 优先</source>
        <translation>NV12 first</translation>
    </message>
    <message>
        <source>设备不支持首选格式时会自动尝试其他格式</source>
        <translation>Other formats are tried automatically when the device does not support the preferred one</translation>
    </message>
    <message>
        <source>调节摄像头输出画面的亮度</source>
        <translation>Adjusts the brightness of the camera&apos;s picture</translation>
    </message>
    <message>
        <source>通过自动曝光补偿调节画面亮度</source>
        <translation>Adjusts the picture brightness through automatic exposure compensation</translation>
    </message>
    <message>
        <source>暂不可调</source>
        <translation>Not adjustable</translation>
    </message>
    <message>
        <source>当前设备或驱动未开放亮度调节</source>
        <translation>This device or its driver offers no brightness control</translation>
    </message>
</context>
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
    <name>ImageCompareWindow</name>
    <message>
        <source>同屏对比</source>
        <translation>Compare side by side</translation>
    </message>
    <message>
        <source>添加图片…</source>
        <translation>Add images…</translation>
    </message>
    <message>
        <source>分格</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>%1 格</source>
        <translation>%1 cells</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>关闭对比窗口</source>
        <translation>Close comparison window</translation>
    </message>
    <message>
        <source>笔迹仅用于本次对比，不修改原文件；关闭窗口后清除。</source>
        <translation>Ink is only for this comparison and never changes the files; it is cleared when the window closes.</translation>
    </message>
    <message>
        <source>最多添加 16 张图片，请先清空或替换已有图片。</source>
        <translation>At most 16 images can be added. Clear or replace an image first.</translation>
    </message>
    <message>
        <source>正在读取图片…</source>
        <translation>Reading image…</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose image</translation>
    </message>
    <message>
        <source>未选择图片</source>
        <translation>No image chosen</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>无法读取这张图片，请选择 JPG、PNG、BMP、TIFF 或 WebP 图片。</source>
        <translation>This image cannot be read. Choose a JPG, PNG, BMP, TIFF or WebP image.</translation>
    </message>
    <message>
        <source>图片尺寸过大或无效，请选择不超过 6400 万像素的图片。</source>
        <translation>The image is too large or invalid. Choose an image of at most 64 megapixels.</translation>
    </message>
    <message>
        <source>添加对比图片</source>
        <translation>Add images to compare</translation>
    </message>
    <message>
        <source>选择对比图片</source>
        <translation>Choose an image to compare</translation>
    </message>
    <message>
        <source>图片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)</source>
        <translation>Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)</translation>
    </message>
    <message>
        <source>图片 %1</source>
        <translation>Image %1</translation>
    </message>
    <message>
        <source>按预览像素显示；大图使用长边最多 1600 像素的预览。</source>
        <translation>Shown in preview pixels; large images use a preview of at most 1600 pixels on the long side.</translation>
    </message>
    <message>
        <source>更多操作</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>适应</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>左旋</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>右旋</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>撤销一笔</source>
        <translation>Undo stroke</translation>
    </message>
    <message>
        <source>清除笔迹</source>
        <translation>Clear ink</translation>
    </message>
    <message>
        <source>单格放大</source>
        <translation>Enlarge cell</translation>
    </message>
    <message>
        <source>返回分格</source>
        <translation>Back to grid</translation>
    </message>
    <message>
        <source>选择或替换图片</source>
        <translation>Choose or replace image</translation>
    </message>
    <message>
        <source>清空此格</source>
        <translation>Clear this cell</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_batch_page_writer</name>
    <message>
        <source>该格式只能保存单页，无法写出 %1 页</source>
        <translation>This format holds one page only and cannot take %1 pages</translation>
    </message>
    <message>
        <source>格式未实现：%1</source>
        <translation>Format not implemented: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_batch_processor</name>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>页面渲染失败</source>
        <translation>Page rendering failed</translation>
    </message>
    <message>
        <source>%1：图片处理失败</source>
        <translation>%1: image processing failed</translation>
    </message>
    <message>
        <source>写出失败</source>
        <translation>Writing failed</translation>
    </message>
    <message>
        <source>批量处理未开始：%1</source>
        <translation>Batch not started: %1</translation>
    </message>
    <message>
        <source>未指定输出文件夹</source>
        <translation>no output folder was chosen</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>Done %1 / %2</translation>
    </message>
    <message>
        <source>正在处理 (%1 / %2)</source>
        <translation>Processing (%1 / %2)</translation>
    </message>
    <message>
        <source>批量处理已取消：已完成 %1/%2 项</source>
        <translation>Batch cancelled: %1/%2 items done</translation>
    </message>
    <message>
        <source>批量导出完成：成功 %1，失败 %2 → %3</source>
        <translation>Batch export done: %1 succeeded, %2 failed → %3</translation>
    </message>
    <message>
        <source>批量保存完成：成功 %1，失败 %2</source>
        <translation>Batch save done: %1 succeeded, %2 failed</translation>
    </message>
    <message>
        <source>，跳过 %1（不支持的扩展名）</source>
        <translation>, %1 skipped (unsupported extension)</translation>
    </message>
    <message>
        <source>（共 %1 个源文件）</source>
        <translation> (%1 source files in all)</translation>
    </message>
    <message>
        <source>批量导出失败：%1（源文件 %2，实际页数 0，输出文件 0）</source>
        <translation>Batch export failed: %1 (source files %2, pages 0, output files 0)</translation>
    </message>
    <message>
        <source>已跳过页码范围外的文件</source>
        <translation>Skipped a file outside the page range</translation>
    </message>
    <message>
        <source>，页码范围外跳过 %1</source>
        <translation>, %1 outside the page range skipped</translation>
    </message>
    <message>
        <source>正在逐页导出 (%1 / %2)</source>
        <translation>Exporting page by page (%1 / %2)</translation>
    </message>
    <message>
        <source>已完成页面 %1 / %2</source>
        <translation>Page %1 / %2 done</translation>
    </message>
    <message>
        <source>正在发布导出文件</source>
        <translation>Publishing the exported files</translation>
    </message>
    <message>
        <source>合并输出文件不能是源文件：%1</source>
        <translation>The merged output file cannot be a source file: %1</translation>
    </message>
    <message>
        <source>格式未实现多页合一：%1</source>
        <translation>Format cannot merge several pages: %1</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>Export finished</translation>
    </message>
    <message>
        <source>批量导出完成：源文件 %1，实际页数 %2，输出文件 %3</source>
        <translation>Batch export done: source files %1, pages %2, output files %3</translation>
    </message>
    <message>
        <source>批量导出失败：%1（源文件 %2，实际页数 %3，输出文件 0）</source>
        <translation>Batch export failed: %1 (source files %2, pages %3, output files 0)</translation>
    </message>
    <message>
        <source>；%1</source>
        <translation>; %1</translation>
    </message>
    <message>
        <source>没有页面可以导出</source>
        <translation>No page could be exported</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_export_plan</name>
    <message>
        <source>%1 · 第 %2 页</source>
        <translation>%1 · page %2</translation>
    </message>
    <message>
        <source>页面引用无效</source>
        <translation>Invalid page reference</translation>
    </message>
    <message>
        <source>没有选择源文件</source>
        <translation>No source files selected</translation>
    </message>
    <message>
        <source>不支持的源文件：%1</source>
        <translation>Unsupported source file: %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <source>指定页码范围没有可导出的页面</source>
        <translation>The page range holds no pages to export</translation>
    </message>
    <message>
        <source>已跳过无法读取的 %1 项：%2</source>
        <translation>Skipped %1 unreadable item(s): %2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_pdf_batch_pipeline</name>
    <message>
        <source>正在处理 (%1 / %2)</source>
        <translation>Processing (%1 / %2)</translation>
    </message>
    <message>
        <source>%1 · 第 %2 / %3 页</source>
        <translation>%1 · page %2 / %3</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/file_batch_coordinator</name>
    <message>
        <source>准备中… 共 %1 项</source>
        <translation>Preparing… %1 items in all</translation>
    </message>
    <message>
        <source>批量处理进行中</source>
        <translation>Batch processing is running</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/file_batch_runner</name>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>Unknown export format: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_post_processor</name>
    <message>
        <source>疑似空白页</source>
        <translation>Possibly a blank page</translation>
    </message>
    <message>
        <source>页面内容较少，已保守保留</source>
        <translation>Little content on the page; kept to be safe</translation>
    </message>
    <message>
        <source>画面偏暗</source>
        <translation>The picture is dark</translation>
    </message>
    <message>
        <source>清晰度偏低</source>
        <translation>The picture is not sharp</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_save_coordinator</name>
    <message>
        <source>采集件-{yyyyMMdd}-{HHmmss}</source>
        <translation>Capture-{yyyyMMdd}-{HHmmss}</translation>
    </message>
    <message>
        <source>采集件</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>请先选择保存位置。</source>
        <translation>Choose where to save first.</translation>
    </message>
    <message>
        <source>保存位置不可创建：%1</source>
        <translation>The save location cannot be created: %1</translation>
    </message>
    <message>
        <source>保存位置不可写：%1</source>
        <translation>The save location cannot be written: %1</translation>
    </message>
    <message>
        <source>没有可保存的页面</source>
        <translation>There are no pages to save</translation>
    </message>
    <message>
        <source>保存位置不可用</source>
        <translation>The save location is unavailable</translation>
    </message>
    <message>
        <source>无法创建图片保存文件夹：%1</source>
        <translation>Cannot create the folder for the images: %1</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>无法读取采集会话</source>
        <translation>Cannot read the capture session</translation>
    </message>
    <message>
        <source>无法发布保存状态</source>
        <translation>Cannot publish the saving state</translation>
    </message>
    <message>
        <source>无法记录采集页输出路径</source>
        <translation>Cannot record the output paths of the captured pages</translation>
    </message>
    <message>
        <source>采集页面索引无效</source>
        <translation>Invalid captured page index</translation>
    </message>
    <message>
        <source>保存图片失败：%1</source>
        <translation>Failed to save the image: %1</translation>
    </message>
    <message>
        <source>没有可保存的图片页面</source>
        <translation>There are no image pages to save</translation>
    </message>
    <message>
        <source>无法复制 JPG 采集页：%1</source>
        <translation>Cannot copy the JPG captured page: %1</translation>
    </message>
    <message>
        <source>图片编码失败</source>
        <translation>Image encoding failed</translation>
    </message>
    <message>
        <source>无法发布保存暂存文件：%1</source>
        <translation>Cannot publish the staged save file: %1</translation>
    </message>
    <message>
        <source>保存结果未生成：%1</source>
        <translation>The saved file was not produced: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_coordinator</name>
    <message>
        <source>二维码和条码识别暂不可用，已跳过此步骤</source>
        <translation>Barcode and QR code reading is not available; this step was skipped</translation>
    </message>
    <message>
        <source>未找到可靠边界，已保留完整画面</source>
        <translation>No reliable boundary found; the whole picture was kept</translation>
    </message>
    <message>
        <source>文档处理已取消或超时</source>
        <translation>Document processing was cancelled or timed out</translation>
    </message>
    <message>
        <source>采集处理已取消</source>
        <translation>Capture processing was cancelled</translation>
    </message>
    <message>
        <source>采集处理超时</source>
        <translation>Capture processing timed out</translation>
    </message>
    <message>
        <source>文档展平失败：%1</source>
        <translation>Flattening the document failed: %1</translation>
    </message>
    <message>
        <source>文档拉直失败：%1</source>
        <translation>Straightening the document failed: %1</translation>
    </message>
    <message>
        <source>文档增强失败：%1</source>
        <translation>Enhancing the document failed: %1</translation>
    </message>
    <message>
        <source>文档处理未生成有效图像</source>
        <translation>Document processing produced no valid image</translation>
    </message>
    <message>
        <source>手动采集区域无效</source>
        <translation>The selected capture areas are invalid</translation>
    </message>
    <message>
        <source>已跳过 %1 个无效选区</source>
        <translation>Skipped %1 invalid selections</translation>
    </message>
    <message>
        <source>选区处理未生成有效图像</source>
        <translation>Processing the selections produced no valid image</translation>
    </message>
    <message>
        <source>采集后处理未生成有效图像</source>
        <translation>Post-processing produced no valid image</translation>
    </message>
    <message>
        <source>实体边不可靠，双面合成已暂停</source>
        <translation>The physical edges are unreliable; duplex composition is paused</translation>
    </message>
    <message>
        <source>未识别到清晰的证件边界，双面合成已暂停</source>
        <translation>No clear card boundary found; duplex composition is paused</translation>
    </message>
    <message>
        <source>采集图像为空</source>
        <translation>The captured image is empty</translation>
    </message>
    <message>
        <source>书籍处理已取消</source>
        <translation>Book processing was cancelled</translation>
    </message>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>The page segmentation model is unavailable</translation>
    </message>
    <message>
        <source>未识别到当前书页</source>
        <translation>The current book page was not found</translation>
    </message>
    <message>
        <source>同时识别到过多页面，无法确定当前书页</source>
        <translation>Too many pages were found at once; the current book page cannot be told apart</translation>
    </message>
    <message>
        <source>未可靠识别当前书页</source>
        <translation>The current book page was not found reliably</translation>
    </message>
    <message>
        <source>人工校正后的书脊或页面边界无效</source>
        <translation>The corrected spine or page outline is invalid</translation>
    </message>
    <message>
        <source>书籍拆页或曲面展平失败</source>
        <translation>Splitting or flattening the book pages failed</translation>
    </message>
    <message>
        <source>左右书页合并失败</source>
        <translation>Merging the left and right pages failed</translation>
    </message>
    <message>
        <source>书籍处理未生成预期页面</source>
        <translation>Book processing did not produce the expected pages</translation>
    </message>
    <message>
        <source>书籍曲面处理超时</source>
        <translation>Curved book processing timed out</translation>
    </message>
    <message>
        <source>采集处理超时，已保留原始采集画面</source>
        <translation>Capture processing timed out; the original picture was kept</translation>
    </message>
    <message>
        <source>无法预留图像处理资源</source>
        <translation>Cannot reserve memory for image processing</translation>
    </message>
    <message>
        <source>扫描入口解码或内存分配失败</source>
        <translation>Decoding the scanned page or allocating memory failed</translation>
    </message>
    <message>
        <source>无法登记采集图像资源</source>
        <translation>Cannot account for the captured image memory</translation>
    </message>
    <message>
        <source>图像处理内存分配或算法失败</source>
        <translation>Image processing ran out of memory or failed</translation>
    </message>
    <message>
        <source>无法生成所选分辨率的照片</source>
        <translation>Cannot produce the photo at the chosen resolution</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>需检查</source>
        <translation>Needs checking</translation>
    </message>
    <message>
        <source>需要人工校正</source>
        <translation>Needs manual correction</translation>
    </message>
    <message>
        <source>采集结果写入会话缓存失败</source>
        <translation>Writing the capture result into the session cache failed</translation>
    </message>
    <message>
        <source>缺少页面几何模型</source>
        <translation>the page geometry model is missing</translation>
    </message>
    <message>
        <source>未能确定页面边界</source>
        <translation>the page boundary could not be found</translation>
    </message>
    <message>
        <source>未裁剪：%1，已保留整幅画面</source>
        <translation>Not cropped: %1; the whole frame was kept</translation>
    </message>
    <message>
        <source>未裁剪（已保留整幅画面）</source>
        <translation>Not cropped (whole frame kept)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_manifest</name>
    <message>
        <source>无法创建采集会话目录</source>
        <translation>Cannot create the capture session folder</translation>
    </message>
    <message>
        <source>无法写入采集会话清单：%1</source>
        <translation>Cannot write the capture session manifest: %1</translation>
    </message>
    <message>
        <source>无法原子提交采集会话清单：%1</source>
        <translation>Cannot commit the capture session manifest atomically: %1</translation>
    </message>
    <message>
        <source>缺少采集图像资产仓库</source>
        <translation>The capture image asset store is missing</translation>
    </message>
    <message>
        <source>无法创建采集会话目录：%1</source>
        <translation>Cannot create the capture session folder: %1</translation>
    </message>
    <message>
        <source>无法记录采集保存文件夹：%1</source>
        <translation>Cannot record the capture save folder: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_repository</name>
    <message>
        <source>采集会话不存在</source>
        <translation>The capture session does not exist</translation>
    </message>
    <message>
        <source>无法读取采集缓存磁盘状态</source>
        <translation>Cannot read the state of the capture cache disk</translation>
    </message>
    <message>
        <source>磁盘剩余空间不足，已停止继续采集</source>
        <translation>Not enough free disk space; capturing has stopped</translation>
    </message>
    <message>
        <source>缺少采集图像资产仓库</source>
        <translation>The capture image asset store is missing</translation>
    </message>
    <message>
        <source>无法创建采集会话目录：%1</source>
        <translation>Cannot create the capture session folder: %1</translation>
    </message>
    <message>
        <source>采集会话已经冻结</source>
        <translation>The capture session is already frozen</translation>
    </message>
    <message>
        <source>采集处理没有生成页面</source>
        <translation>Capture processing produced no pages</translation>
    </message>
    <message>
        <source>冻结会话不再接受新页面</source>
        <translation>A frozen session accepts no new pages</translation>
    </message>
    <message>
        <source>采集结果包含空图像</source>
        <translation>The capture result contains an empty image</translation>
    </message>
    <message>
        <source>采集页在写盘期间已被修改，无法原位回填</source>
        <translation>The captured page changed while it was being written and cannot be filled in place</translation>
    </message>
    <message>
        <source>无法删除采集会话清单</source>
        <translation>Cannot delete the capture session manifest</translation>
    </message>
    <message>
        <source>采集会话保存请求缺少有效版本</source>
        <translation>The capture session save request has no valid revision</translation>
    </message>
    <message>
        <source>采集会话保存请求缺少有效工作区指纹</source>
        <translation>The capture session save request has no valid workspace fingerprint</translation>
    </message>
    <message>
        <source>没有需要提交的采集页面</source>
        <translation>There are no captured pages to commit</translation>
    </message>
    <message>
        <source>采集会话资产仓库不可用</source>
        <translation>The capture session asset store is unavailable</translation>
    </message>
    <message>
        <source>采集会话版本已变化，请刷新后重试</source>
        <translation>The capture session has changed; refresh and try again</translation>
    </message>
    <message>
        <source>等待采集页面保存完成</source>
        <translation>Waiting for the captured pages to be saved</translation>
    </message>
    <message>
        <source>采集页面身份或已发布输出路径不匹配</source>
        <translation>The captured page identity or published output path does not match</translation>
    </message>
    <message>
        <source>无法读取已保存的采集页 %1：%2</source>
        <translation>Cannot read the saved captured page %1: %2</translation>
    </message>
    <message>
        <source>无法更新采集页 %1 的会话资产：%2</source>
        <translation>Cannot update the session asset of captured page %1: %2</translation>
    </message>
    <message>
        <source>采集会话版本在保存期间已变化</source>
        <translation>The capture session changed while saving</translation>
    </message>
    <message>
        <source>采集页面映射在保存期间已变化</source>
        <translation>The captured page mapping changed while saving</translation>
    </message>
    <message>
        <source>采集页面不存在</source>
        <translation>The captured page does not exist</translation>
    </message>
    <message>
        <source>采集输出目录必须是绝对路径</source>
        <translation>The capture output folder must be an absolute path</translation>
    </message>
    <message>
        <source>采集输出文件记录无效</source>
        <translation>Invalid record of capture output files</translation>
    </message>
    <message>
        <source>采集页输出路径必须是绝对路径</source>
        <translation>The output path of a captured page must be absolute</translation>
    </message>
    <message>
        <source>采集页面身份无效</source>
        <translation>Invalid captured page identity</translation>
    </message>
    <message>
        <source>采集页面移动位置无效</source>
        <translation>Invalid position for moving the captured page</translation>
    </message>
    <message>
        <source>不能用空图像更新采集页面</source>
        <translation>A captured page cannot be updated with an empty image</translation>
    </message>
    <message>
        <source>未找到对应的采集页面</source>
        <translation>No matching captured page was found</translation>
    </message>
    <message>
        <source>没有已落盘的扫描入口</source>
        <translation>There is no scanned page file on disk</translation>
    </message>
    <message>
        <source>扫描占位页已被删除</source>
        <translation>The placeholder of the scanned page was deleted</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_types</name>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/flat_page_preview_analyzer</name>
    <message>
        <source>未识别到清晰的文档边界</source>
        <translation>No clear document boundary found</translation>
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
    <name>Quillo::doc-app/controllers/document_batch_controller</name>
    <message>
        <source>文档批处理的资产存储与编辑工作区不一致</source>
        <translation>The document batch&apos;s asset store differs from the edit workspace&apos;s</translation>
    </message>
    <message>
        <source>文档批处理 ToolInvocation 或页面集合无效</source>
        <translation>The document batch&apos;s ToolInvocation or page set is invalid</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>当前编辑工作区缺少稳定身份</source>
        <translation>The edit workspace has no stable identity</translation>
    </message>
    <message>
        <source>文档批处理没有目标页</source>
        <translation>The document batch has no target pages</translation>
    </message>
    <message>
        <source>批处理目标页重复、缺失或没有有效图像输入</source>
        <translation>The batch target pages are repeated, missing or have no valid image input</translation>
    </message>
    <message>
        <source>无法为批处理输入取得资产租约</source>
        <translation>Cannot lease the assets of the batch input</translation>
    </message>
    <message>
        <source>文档批处理控制器已经停止</source>
        <translation>Document batch processing has stopped</translation>
    </message>
    <message>
        <source>无法登记文档批处理任务</source>
        <translation>Cannot register the document batch</translation>
    </message>
    <message>
        <source>文档批处理已被更新任务替代</source>
        <translation>The document batch was replaced by a newer one</translation>
    </message>
    <message>
        <source>文档批处理执行器抛出未知异常</source>
        <translation>The document batch runner raised an unknown exception</translation>
    </message>
    <message>
        <source>批处理结果对应的文档、页面或 revision 已失效</source>
        <translation>The document, page or revision of the batch result is no longer valid</translation>
    </message>
    <message>
        <source>文档批处理页面执行失败</source>
        <translation>Processing a page of the document batch failed</translation>
    </message>
    <message>
        <source>文档批处理已取消</source>
        <translation>Document batch processing cancelled</translation>
    </message>
    <message>
        <source>批处理成功结果未转移与输出匹配的唯一资产租约</source>
        <translation>A successful batch result did not hand over the one asset lease matching its output</translation>
    </message>
    <message>
        <source>批处理提交前文档、页面或 revision 已变化</source>
        <translation>The document, page or revision changed before the batch was applied</translation>
    </message>
    <message>
        <source>批处理命令准备抛出未知异常</source>
        <translation>Preparing the batch command raised an unknown exception</translation>
    </message>
    <message>
        <source>批处理命令准备失败</source>
        <translation>Preparing the batch command failed</translation>
    </message>
    <message>
        <source>批处理提交资格已被更新任务替代</source>
        <translation>The right to apply the batch passed to a newer one</translation>
    </message>
    <message>
        <source>批处理原子提交失败</source>
        <translation>Applying the batch as one step failed</translation>
    </message>
    <message>
        <source>批处理命令网关抛出未知异常</source>
        <translation>The batch command gateway raised an unknown exception</translation>
    </message>
    <message>
        <source>无法启动文档批处理</source>
        <translation>Cannot start document batch processing</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_apply</name>
    <message>
        <source>无法登记图像应用任务</source>
        <translation>Cannot register applying the image</translation>
    </message>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>Image editing has stopped</translation>
    </message>
    <message>
        <source>图像应用任务已被更新请求替代</source>
        <translation>Applying the image was replaced by a newer request</translation>
    </message>
    <message>
        <source>图像结果对应的文档、页面或 revision 已失效</source>
        <translation>The document, page or revision of the image result is no longer valid</translation>
    </message>
    <message>
        <source>图像应用执行失败</source>
        <translation>Applying the image failed</translation>
    </message>
    <message>
        <source>图像应用已取消</source>
        <translation>Applying the image was cancelled</translation>
    </message>
    <message>
        <source>图像结果提交工作区失败</source>
        <translation>Could not apply the image result to the workspace</translation>
    </message>
    <message>
        <source>框选结果资产仓库与工作区不一致</source>
        <translation>The selection result&apos;s asset store differs from the workspace&apos;s</translation>
    </message>
    <message>
        <source>当前工作区不能修改页面图像</source>
        <translation>This workspace cannot change page images</translation>
    </message>
    <message>
        <source>框选结果绑定的页面或像素 revision 已失效</source>
        <translation>The page or pixel revision of the selection result is no longer valid</translation>
    </message>
    <message>
        <source>框选结果为空或改变了页面像素尺寸</source>
        <translation>The selection result is empty or changed the page&apos;s pixel size</translation>
    </message>
    <message>
        <source>框选结果缺少历史名称</source>
        <translation>The selection result has no history name</translation>
    </message>
    <message>
        <source>无法无损保存框选结果</source>
        <translation>Cannot store the selection result losslessly</translation>
    </message>
    <message>
        <source>无法接管框选结果资产引用</source>
        <translation>Cannot take over the selection result&apos;s asset reference</translation>
    </message>
    <message>
        <source>框选结果准备期间目标页面已经变化</source>
        <translation>The page changed while the selection result was being prepared</translation>
    </message>
    <message>
        <source>框选结果提交工作区失败</source>
        <translation>Could not apply the selection result to the workspace</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_edit_controller</name>
    <message>
        <source>图像编辑</source>
        <translation>Image edit</translation>
    </message>
    <message>
        <source>图像编辑资产仓库与当前工作区的资产仓库不一致</source>
        <translation>The image edit asset store differs from the workspace&apos;s</translation>
    </message>
    <message>
        <source>图像编辑请求的 ToolInvocation 无效或路由错误</source>
        <translation>The image edit request&apos;s ToolInvocation is invalid or misrouted</translation>
    </message>
    <message>
        <source>预览请求必须使用 previewRequested=true</source>
        <translation>A preview request must use previewRequested=true</translation>
    </message>
    <message>
        <source>正式应用必须使用 previewRequested=false 且 previewScale=1.0</source>
        <translation>A final apply must use previewRequested=false and previewScale=1.0</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>图像编辑目标页不存在</source>
        <translation>The page to edit does not exist</translation>
    </message>
    <message>
        <source>目标页没有可用的图像输入或 revision</source>
        <translation>The page has no usable image input or revision</translation>
    </message>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>Image editing has stopped</translation>
    </message>
    <message>
        <source>无法取得图像编辑输入资产的短租约</source>
        <translation>Cannot take a short lease on the image edit input asset</translation>
    </message>
    <message>
        <source>图像预览执行器抛出未知异常</source>
        <translation>The image preview runner raised an unknown exception</translation>
    </message>
    <message>
        <source>图像应用执行器抛出未知异常</source>
        <translation>The image apply runner raised an unknown exception</translation>
    </message>
    <message>
        <source>无法启动图像应用任务</source>
        <translation>Cannot start applying the image</translation>
    </message>
    <message>
        <source>图像编辑控制器不可用</source>
        <translation>Image editing is not available</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_preview_pipeline</name>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>Image editing has stopped</translation>
    </message>
    <message>
        <source>连续预览中间值已被更新值替代</source>
        <translation>An intermediate value of a continuous preview was replaced by a newer one</translation>
    </message>
    <message>
        <source>预览请求绑定的页面已经失效</source>
        <translation>The page of the preview request is no longer valid</translation>
    </message>
    <message>
        <source>无法登记图像预览任务</source>
        <translation>Cannot register the image preview</translation>
    </message>
    <message>
        <source>预览结果已被更新的参数替代</source>
        <translation>The preview result was replaced by newer settings</translation>
    </message>
    <message>
        <source>预览结果属于过期、删除或已替代的页面任务</source>
        <translation>The preview result belongs to a page task that is outdated, deleted or replaced</translation>
    </message>
    <message>
        <source>图像预览执行失败</source>
        <translation>Image preview failed</translation>
    </message>
    <message>
        <source>图像预览已取消</source>
        <translation>Image preview cancelled</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/recognition_controller</name>
    <message>
        <source>识别执行器提交任务时抛出未知异常</source>
        <translation>The recognition runner raised an unknown exception while submitting the task</translation>
    </message>
    <message>
        <source>识别执行器返回了错误的结果类型</source>
        <translation>The recognition runner returned the wrong result type</translation>
    </message>
    <message>
        <source>无法读取空白页检测输入图像</source>
        <translation>Cannot read the image for blank page detection</translation>
    </message>
    <message>
        <source>空白页检测异常：%1</source>
        <translation>Blank page detection error: %1</translation>
    </message>
    <message>
        <source>空白页检测发生未知异常</source>
        <translation>Blank page detection raised an unknown exception</translation>
    </message>
    <message>
        <source>空白页检测执行器返回了错误的结果类型</source>
        <translation>The blank page detection runner returned the wrong result type</translation>
    </message>
    <message>
        <source>空白页检测服务未完整装配</source>
        <translation>Blank page detection is not fully set up</translation>
    </message>
    <message>
        <source>空白页检测目标或删除强度无效</source>
        <translation>Invalid blank page detection target or removal strength</translation>
    </message>
    <message>
        <source>空白页检测：没有可检测的图像页</source>
        <translation>Blank page detection: no image pages to check</translation>
    </message>
    <message>
        <source>无法保护空白页检测输入资产</source>
        <translation>Cannot protect the blank page detection input assets</translation>
    </message>
    <message>
        <source>无法登记空白页检测任务</source>
        <translation>Cannot register blank page detection</translation>
    </message>
    <message>
        <source>空白页检测执行器拒绝了任务</source>
        <translation>The blank page detection runner refused the task</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/workspace_materialization_controller</name>
    <message>
        <source>页面物化已取消</source>
        <translation>Page preparation cancelled</translation>
    </message>
    <message>
        <source>页面物化结果身份与任务不一致</source>
        <translation>The page preparation result does not match its task</translation>
    </message>
    <message>
        <source>页面物化执行器返回了无效终态</source>
        <translation>The page preparation runner returned an invalid final state</translation>
    </message>
    <message>
        <source>页面物化失败</source>
        <translation>Page preparation failed</translation>
    </message>
    <message>
        <source>页面物化结果已经过期</source>
        <translation>The page preparation result is outdated</translation>
    </message>
    <message>
        <source>页面物化结果没有移交匹配的输出资产租约</source>
        <translation>The page preparation result did not hand over a matching output asset lease</translation>
    </message>
    <message>
        <source>页面物化结果无法提交</source>
        <translation>The page preparation result cannot be applied</translation>
    </message>
    <message>
        <source>页面物化控制器不可用</source>
        <translation>Page preparation is not available</translation>
    </message>
    <message>
        <source>页面物化资产仓库与工作区不一致</source>
        <translation>The page preparation asset store differs from the workspace&apos;s</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>页面物化目标或来源无效</source>
        <translation>Invalid page preparation target or source</translation>
    </message>
    <message>
        <source>目标页面已经完成物化</source>
        <translation>The page is already prepared</translation>
    </message>
    <message>
        <source>页面物化控制器已经停止</source>
        <translation>Page preparation has stopped</translation>
    </message>
    <message>
        <source>目标页面已经在物化中</source>
        <translation>The page is already being prepared</translation>
    </message>
    <message>
        <source>无法登记页面物化任务</source>
        <translation>Cannot register page preparation</translation>
    </message>
    <message>
        <source>页面物化执行器拒绝任务</source>
        <translation>The page preparation runner refused the task</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/workspace_session_controller</name>
    <message>
        <source>loader 的已物化页面缺少资产租约</source>
        <translation>A prepared page from the loader has no asset lease</translation>
    </message>
    <message>
        <source>loader 资产租约与编辑工作区不属于同一仓库</source>
        <translation>The loader&apos;s asset lease and the edit workspace are not in the same store</translation>
    </message>
    <message>
        <source>loader 资产租约未覆盖页面资源：%1</source>
        <translation>The loader&apos;s asset lease does not cover the page resource: %1</translation>
    </message>
    <message>
        <source>打开期间工作区已切换，已丢弃旧结果</source>
        <translation>The workspace changed while opening; the old result was discarded</translation>
    </message>
    <message>
        <source>loader 结果的 request token 或 operation id 不匹配</source>
        <translation>The request token or operation id of the loader result does not match</translation>
    </message>
    <message>
        <source>loader 成功结果不包含任何页面</source>
        <translation>The loader&apos;s successful result contains no pages</translation>
    </message>
    <message>
        <source>loader 返回了重复 PageId</source>
        <translation>The loader returned a repeated PageId</translation>
    </message>
    <message>
        <source>文档 loader 抛出未知异常</source>
        <translation>The document loader raised an unknown exception</translation>
    </message>
    <message>
        <source>打开任务执行器提交时抛出未知异常</source>
        <translation>The open task runner raised an unknown exception while submitting</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/core_structured_export_runner</name>
    <message>
        <source>双层 PDF</source>
        <translation>Dual-layer PDF</translation>
    </message>
    <message>
        <source>双层 OFD</source>
        <translation>Dual-layer OFD</translation>
    </message>
    <message>
        <source>OCR 文本</source>
        <translation>OCR text</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>当前导出方式暂不可用</source>
        <translation>This export method is not available right now</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>Unknown export format: %1</translation>
    </message>
    <message>
        <source>已有导出任务正在进行，请稍候</source>
        <translation>An export is already running. Please wait.</translation>
    </message>
    <message>
        <source>导出%1</source>
        <translation>Export %1</translation>
    </message>
    <message>
        <source>无页面可导出</source>
        <translation>No pages to export</translation>
    </message>
    <message>
        <source>正在准备页面数据</source>
        <translation>Preparing page data</translation>
    </message>
    <message>
        <source>正在准备识别功能</source>
        <translation>Preparing recognition</translation>
    </message>
    <message>
        <source>正在准备图像处理</source>
        <translation>Preparing image processing</translation>
    </message>
    <message>
        <source>正在预处理页面</source>
        <translation>Preprocessing pages</translation>
    </message>
    <message>
        <source>页面预处理完成</source>
        <translation>Page preprocessing finished</translation>
    </message>
    <message>
        <source>正在准备页面分析</source>
        <translation>Preparing page analysis</translation>
    </message>
    <message>
        <source>正在准备文字识别</source>
        <translation>Preparing text recognition</translation>
    </message>
    <message>
        <source>正在分析页面</source>
        <translation>Analysing pages</translation>
    </message>
    <message>
        <source>正在规划版式</source>
        <translation>Planning the layout</translation>
    </message>
    <message>
        <source>正在生成质量信息</source>
        <translation>Generating quality information</translation>
    </message>
    <message>
        <source>正在生成 Word</source>
        <translation>Generating Word</translation>
    </message>
    <message>
        <source>正在检查 Word 文件</source>
        <translation>Checking the Word file</translation>
    </message>
    <message>
        <source>正在规划 Excel 工作表</source>
        <translation>Planning the Excel sheets</translation>
    </message>
    <message>
        <source>正在生成 Excel</source>
        <translation>Generating Excel</translation>
    </message>
    <message>
        <source>正在检查 Excel 文件</source>
        <translation>Checking the Excel file</translation>
    </message>
    <message>
        <source>正在生成文本</source>
        <translation>Generating text</translation>
    </message>
    <message>
        <source>正在加载识别模型</source>
        <translation>Loading the recognition models</translation>
    </message>
    <message>
        <source>正在加载预处理模型</source>
        <translation>Loading the preprocessing models</translation>
    </message>
    <message>
        <source>正在加载版面模型</source>
        <translation>Loading the layout model</translation>
    </message>
    <message>
        <source>正在加载 OCR 模型</source>
        <translation>Loading the OCR models</translation>
    </message>
    <message>
        <source>正在准备识别运行时</source>
        <translation>Preparing the recognition runtime</translation>
    </message>
    <message>
        <source>页面分析完成</source>
        <translation>Page analysis finished</translation>
    </message>
    <message>
        <source>正在写出 Word</source>
        <translation>Writing the Word file</translation>
    </message>
    <message>
        <source>正在检查 Word 输出</source>
        <translation>Checking the Word output</translation>
    </message>
    <message>
        <source>正在写出 Excel</source>
        <translation>Writing the Excel file</translation>
    </message>
    <message>
        <source>正在检查 Excel 输出</source>
        <translation>Checking the Excel output</translation>
    </message>
    <message>
        <source>正在导出%1…</source>
        <translation>Exporting %1…</translation>
    </message>
    <message>
        <source>正在导出%1</source>
        <translation>Exporting %1</translation>
    </message>
    <message>
        <source>准备页面数据</source>
        <translation>Preparing page data</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>已导出%1：%2</source>
        <translation>Exported %1: %2</translation>
    </message>
    <message>
        <source>导出%1失败：%2</source>
        <translation>Exporting %1 failed: %2</translation>
    </message>
    <message>
        <source>0 / %1 页</source>
        <translation>0 / %1 pages</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/core_structured_source_exporter</name>
    <message>
        <source>无法写入文本文件：%1</source>
        <translation>Cannot write the text file: %1</translation>
    </message>
    <message>
        <source>无法保存文本文件：%1</source>
        <translation>Cannot save the text file: %1</translation>
    </message>
    <message>
        <source>第 %1 页图像为空</source>
        <translation>The image of page %1 is empty</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>Export finished</translation>
    </message>
    <message>
        <source>正在生成页面内容</source>
        <translation>Generating page content</translation>
    </message>
    <message>
        <source>第 %1 个输出导出失败</source>
        <translation>Output %1 could not be exported</translation>
    </message>
    <message>
        <source>导出请求无效，请重新选择格式后重试。</source>
        <translation>The export request is invalid. Please choose the format again and retry.</translation>
    </message>
    <message>
        <source>暂不支持导出为此格式：%1</source>
        <translation>Exporting to this format is not supported: %1</translation>
    </message>
    <message>
        <source>正在准备导出</source>
        <translation>Preparing the export</translation>
    </message>
    <message>
        <source>正在渲染页面</source>
        <translation>Rendering pages</translation>
    </message>
    <message>
        <source>无法打开 PDF：%1</source>
        <translation>Cannot open the PDF: %1</translation>
    </message>
    <message>
        <source>PDF 没有可导出的页面：%1</source>
        <translation>The PDF has no pages to export: %1</translation>
    </message>
    <message>
        <source>PDF 第 %1 页尺寸无效</source>
        <translation>Page %1 of the PDF has an invalid size</translation>
    </message>
    <message>
        <source>PDF 第 %1 页渲染失败</source>
        <translation>Page %1 of the PDF could not be rendered</translation>
    </message>
    <message>
        <source>OFD 没有可导出的页面：%1</source>
        <translation>The OFD has no pages to export: %1</translation>
    </message>
    <message>
        <source>OFD 第 %1 页渲染失败</source>
        <translation>Page %1 of the OFD could not be rendered</translation>
    </message>
    <message>
        <source>无法读取待导出的文件，请重新选择文件。</source>
        <translation>Cannot read the file to export. Please choose the file again.</translation>
    </message>
    <message>
        <source>无法加载图片：%1</source>
        <translation>Cannot load the image: %1</translation>
    </message>
    <message>
        <source>第 %1 / %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>文字识别所需文件不完整，请重新安装软件</source>
        <translation>Files needed for text recognition are missing. Please reinstall the program.</translation>
    </message>
    <message>
        <source>无法写入输出文件</source>
        <translation>Could not write the output file</translation>
    </message>
    <message>
        <source>文字识别运行失败，请重启软件后重试。</source>
        <translation>Text recognition failed. Restart the program and try again.</translation>
    </message>
    <message>
        <source>页面过大或图像格式不受支持</source>
        <translation>The page is too large or its image format is not supported</translation>
    </message>
    <message>
        <source>页面内容无法导出</source>
        <translation>The page content could not be exported</translation>
    </message>
    <message>
        <source>识别出的文字层无效，无法写入</source>
        <translation>The recognised text layer is invalid and cannot be written</translation>
    </message>
    <message>
        <source>以下识别模型缺失，已跳过相应步骤：%1。结果可能不完整，重新安装软件可恢复。</source>
        <translation>Some recognition models are missing, so these steps were skipped: %1. The result may be incomplete; reinstalling the software restores them.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>文字识别</source>
        <translation>text recognition</translation>
    </message>
    <message>
        <source>页面方向识别</source>
        <translation>page orientation</translation>
    </message>
    <message>
        <source>版面分析</source>
        <translation>layout analysis</translation>
    </message>
    <message>
        <source>表格识别</source>
        <translation>table recognition</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/document_export_coordinator</name>
    <message>
        <source>第 %1 页是多页文件中的一页，不能单独覆盖保存：%2</source>
        <translation>Page %1 is one page of a multi-page file and cannot be saved over on its own: %2</translation>
    </message>
    <message>
        <source>第 %1 页与第 %2 页来自同一文件，不能分别覆盖保存：%3</source>
        <translation>Pages %1 and %2 come from the same file and cannot be saved over separately: %3</translation>
    </message>
    <message>
        <source>已另存为：%1</source>
        <translation>Saved as: %1</translation>
    </message>
    <message>
        <source>另存为失败：%1</source>
        <translation>Save as failed: %1</translation>
    </message>
    <message>
        <source>正在保存</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>正在另存为</source>
        <translation>Saving as</translation>
    </message>
    <message>
        <source>准备页面</source>
        <translation>Preparing pages</translation>
    </message>
    <message>
        <source>批量保存已取消：已完成 %1/%2 个文件</source>
        <translation>Batch save cancelled: %1 of %2 files done</translation>
    </message>
    <message>
        <source>批量保存完成：已覆盖 %1/%2 个文件</source>
        <translation>Batch save finished: %1 of %2 files overwritten</translation>
    </message>
    <message>
        <source>批量另存为完成：已生成 %1/%2 份副本</source>
        <translation>Batch save as finished: %1 of %2 copies created</translation>
    </message>
    <message>
        <source>；首个失败：%1</source>
        <translation>; first failure: %1</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>导出任务缺少不可变页面源</source>
        <translation>The export has no fixed page source</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>导出任务未返回明确结果</source>
        <translation>The export returned no clear result</translation>
    </message>
    <message>
        <source>导出选页包含失效、空或重复 PageId</source>
        <translation>The pages chosen for export include invalid, empty or repeated page IDs</translation>
    </message>
    <message>
        <source>没有可导出的页面</source>
        <translation>No pages to export</translation>
    </message>
    <message>
        <source>导出页面序号无效</source>
        <translation>Invalid export page number</translation>
    </message>
    <message>
        <source>导出页面资源申请已取消</source>
        <translation>Reserving resources for the export page was cancelled</translation>
    </message>
    <message>
        <source>第 %1 页合成失败</source>
        <translation>Composing page %1 failed</translation>
    </message>
    <message>
        <source>当前已有导出任务正在执行</source>
        <translation>An export is already running</translation>
    </message>
    <message>
        <source>快照导出请求缺少快照、资产、路径或格式</source>
        <translation>The export request lacks a snapshot, assets, a path or a format</translation>
    </message>
    <message>
        <source>无法从不可变快照构建导出任务</source>
        <translation>Cannot build the export from the fixed snapshot</translation>
    </message>
    <message>
        <source>单图另存为必须且只能选择一页</source>
        <translation>Saving a single image as a copy needs exactly one page</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>Unknown export format: %1</translation>
    </message>
    <message>
        <source>导出计划无效</source>
        <translation>Invalid export plan</translation>
    </message>
    <message>
        <source>「%1」需要结构化导出运行时，当前不可用</source>
        <translation>“%1” needs the structured export runtime, which is not available</translation>
    </message>
    <message>
        <source>导出后端未启动任务</source>
        <translation>The export back end did not start the job</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/export_page_selection</name>
    <message>
        <source>输出快照的来源、页面或资产仓库为空</source>
        <translation>The output snapshot&apos;s source, pages or asset store is empty</translation>
    </message>
    <message>
        <source>导出选页的版本与 PageId 数量不一致</source>
        <translation>The versions of the export pages do not match the number of PageIds</translation>
    </message>
    <message>
        <source>导出选页中的页面像素版本已更新</source>
        <translation>The pixel version of an export page has changed</translation>
    </message>
    <message>
        <source>无法保护导出任务使用的图像资产</source>
        <translation>Cannot protect the image assets used by the export</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/legacy_export_document_adapter</name>
    <message>
        <source>导出选页包含空或重复 PageId</source>
        <translation>The export pages include an empty or repeated PageId</translation>
    </message>
    <message>
        <source>导出选页中的页面已不存在</source>
        <translation>A page chosen for export no longer exists</translation>
    </message>
    <message>
        <source>无法解析导出适配文档第 %1 页</source>
        <translation>Cannot read page %1 of the export document</translation>
    </message>
    <message>
        <source>无法构造导出适配文档第 %1 页</source>
        <translation>Cannot build page %1 of the export document</translation>
    </message>
    <message>
        <source>无法暂存导出适配文档第 %1 页</source>
        <translation>Cannot stage page %1 of the export document</translation>
    </message>
    <message>
        <source>导出适配文档第 %1 页的资产尺寸与快照不一致</source>
        <translation>The asset size of page %1 of the export document does not match the snapshot</translation>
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
    <name>Quillo::doc-app/edit/folder_browse_controller</name>
    <message>
        <source>高清预览结果身份不匹配</source>
        <translation>The high-resolution preview result does not match its request</translation>
    </message>
    <message>
        <source>高清预览结果为空</source>
        <translation>The high-resolution preview result is empty</translation>
    </message>
    <message>
        <source>文件夹路径为空</source>
        <translation>The folder path is empty</translation>
    </message>
    <message>
        <source>文件夹枚举器抛出未知异常</source>
        <translation>The folder listing raised an unknown exception</translation>
    </message>
    <message>
        <source>目录枚举执行器提交时抛出未知异常</source>
        <translation>The folder listing runner raised an unknown exception while submitting</translation>
    </message>
    <message>
        <source>目录枚举任务未被执行器接受</source>
        <translation>The folder listing task was not accepted by the runner</translation>
    </message>
    <message>
        <source>高清预览 loader 抛出未知异常</source>
        <translation>The high-resolution preview loader raised an unknown exception</translation>
    </message>
    <message>
        <source>高清预览执行器提交时抛出未知异常</source>
        <translation>The high-resolution preview runner raised an unknown exception while submitting</translation>
    </message>
    <message>
        <source>高清预览任务未被执行器接受</source>
        <translation>The high-resolution preview task was not accepted by the runner</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/edit/qt_folder_browse_services</name>
    <message>
        <source>高清预览: %1（双击打开编辑）</source>
        <translation>High-resolution preview: %1 (double-click to edit)</translation>
    </message>
    <message>
        <source>高清预览第 1 页，共 %1 页：%2（双击打开全部页面）</source>
        <translation>High-resolution preview of page 1 of %1: %2 (double-click to open all pages)</translation>
    </message>
    <message>
        <source>文件夹不存在或路径无效：%1</source>
        <translation>The folder does not exist or the path is invalid: %1</translation>
    </message>
    <message>
        <source>高清预览任务身份或取消令牌无效</source>
        <translation>The high-resolution preview task identity or cancel token is invalid</translation>
    </message>
    <message>
        <source>无法读取文件首页预览</source>
        <translation>Cannot read the preview of the file&apos;s first page</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/image_edit_executor</name>
    <message>
        <source>图像执行网关已经停止</source>
        <translation>The image runner gateway has stopped</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/image_tool_run</name>
    <message>
        <source>未识别到唯一且边界可靠的单页，已保留完整原图</source>
        <translation>No single page with reliable edges was found; the whole original image was kept</translation>
    </message>
    <message>
        <source>图像执行网关缺少资产仓库</source>
        <translation>The image runner gateway has no asset store</translation>
    </message>
    <message>
        <source>图像执行请求缺少完整任务身份或输入资产</source>
        <translation>The image run request lacks a complete task identity or input asset</translation>
    </message>
    <message>
        <source>图像执行范围或预览标记与任务类型不一致</source>
        <translation>The image run scope or preview mark does not match the task type</translation>
    </message>
    <message>
        <source>工具没有注册到图像编辑控制器</source>
        <translation>The tool is not registered with image editing</translation>
    </message>
    <message>
        <source>该工具的页面元数据结果尚未接入，已拒绝执行</source>
        <translation>This tool&apos;s page metadata result is not connected yet; the run was refused</translation>
    </message>
    <message>
        <source>该工具尚未提供可验证的真实几何映射，已拒绝执行</source>
        <translation>This tool does not yet give a verifiable geometry mapping; the run was refused</translation>
    </message>
    <message>
        <source>类型化工具无法映射到真实图像引擎</source>
        <translation>The typed tool cannot be mapped to an image engine</translation>
    </message>
    <message>
        <source>无法读取图像编辑输入资产</source>
        <translation>Cannot read the image edit input asset</translation>
    </message>
    <message>
        <source>图像编辑资产的实际尺寸与捕获元数据不一致</source>
        <translation>The actual size of the image edit asset does not match the captured metadata</translation>
    </message>
    <message>
        <source>图像编辑预览代理尺寸无效</source>
        <translation>Invalid image edit preview proxy size</translation>
    </message>
    <message>
        <source>无法生成图像工具预览代理</source>
        <translation>Cannot create the image tool preview proxy</translation>
    </message>
    <message>
        <source>真实图像算法没有产生有效输出</source>
        <translation>The image algorithm produced no valid output</translation>
    </message>
    <message>
        <source>真实图像算法返回的几何映射与输入输出画布不一致</source>
        <translation>The geometry mapping returned by the image algorithm does not match the input and output canvases</translation>
    </message>
    <message>
        <source>PixelOnly 工具改变了图像尺寸，输出未提交</source>
        <translation>A PixelOnly tool changed the image size; the output was not applied</translation>
    </message>
    <message>
        <source>无法无损保存图像编辑输出</source>
        <translation>Cannot store the image edit output losslessly</translation>
    </message>
    <message>
        <source>无法接管图像编辑输出资产</source>
        <translation>Cannot take over the image edit output asset</translation>
    </message>
    <message>
        <source>无法回收未移交的图像输出资产</source>
        <translation>Cannot reclaim the image output asset that was not handed over</translation>
    </message>
    <message>
        <source>智能增强未能运行，页面保持原样：%1</source>
        <translation>Smart enhancement could not run; the page is unchanged: %1</translation>
    </message>
    <message>
        <source>图像工具运行时发生异常，页面未改变</source>
        <translation>The image tool stopped with an error; the page is unchanged</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/workspace_document_loader_gateway</name>
    <message>
        <source>首屏页面物化失败</source>
        <translation>Preparing the first page failed</translation>
    </message>
    <message>
        <source>无法发布首屏无损图像资产</source>
        <translation>Cannot publish the first page&apos;s lossless image asset</translation>
    </message>
    <message>
        <source>无法接管首屏图像资产引用</source>
        <translation>Cannot take over the first page&apos;s image asset reference</translation>
    </message>
    <message>
        <source>缺少图像资产仓库</source>
        <translation>The image asset store is missing</translation>
    </message>
    <message>
        <source>图片序列不包含可读取文件</source>
        <translation>The image sequence contains no readable files</translation>
    </message>
    <message>
        <source>图片序列文件不存在：%1</source>
        <translation>A file of the image sequence does not exist: %1</translation>
    </message>
    <message>
        <source>无法识别图片序列文件：%1</source>
        <translation>A file of the image sequence is not recognised: %1</translation>
    </message>
    <message>
        <source>无法定位首屏图片来源</source>
        <translation>Cannot find the image source of the first page</translation>
    </message>
    <message>
        <source>无法识别文档来源</source>
        <translation>The document source is not recognised</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/workspace_materialization_executor</name>
    <message>
        <source>无法回收未移交的页面资产</source>
        <translation>Cannot reclaim the page assets that were not handed over</translation>
    </message>
    <message>
        <source>无法识别页面来源格式</source>
        <translation>The page source format is not recognised</translation>
    </message>
    <message>
        <source>页面来源缺少有效格式身份</source>
        <translation>The page source has no valid format identity</translation>
    </message>
    <message>
        <source>页面物化执行器缺少资产仓库</source>
        <translation>The page preparation runner has no asset store</translation>
    </message>
    <message>
        <source>页面物化任务缺少完整稳定身份</source>
        <translation>The page preparation task lacks a complete stable identity</translation>
    </message>
    <message>
        <source>页面物化已取消</source>
        <translation>Page preparation cancelled</translation>
    </message>
    <message>
        <source>无法恢复页面来源描述</source>
        <translation>Cannot restore the page source description</translation>
    </message>
    <message>
        <source>页面预览生成失败</source>
        <translation>Creating the page preview failed</translation>
    </message>
    <message>
        <source>页面解码或渲染失败</source>
        <translation>Decoding or rendering the page failed</translation>
    </message>
    <message>
        <source>无法无损发布页面资产</source>
        <translation>Cannot publish the page asset losslessly</translation>
    </message>
    <message>
        <source>无法接管页面资产引用</source>
        <translation>Cannot take over the page asset reference</translation>
    </message>
    <message>
        <source>页面物化异常：%1</source>
        <translation>Page preparation error: %1</translation>
    </message>
    <message>
        <source>页面物化发生未知异常</source>
        <translation>Page preparation raised an unknown exception</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade</name>
    <message>
        <source>工作区资产仓库不能为空</source>
        <translation>The workspace asset store must not be empty</translation>
    </message>
    <message>
        <source>工作区门面缺少资产仓库</source>
        <translation>The workspace facade has no asset store</translation>
    </message>
    <message>
        <source>工作区门面缺少文档 loader</source>
        <translation>The workspace facade has no document loader</translation>
    </message>
    <message>
        <source>工作区门面缺少打开任务执行器</source>
        <translation>The workspace facade has no open task runner</translation>
    </message>
    <message>
        <source>工作区门面缺少页面物化执行器</source>
        <translation>The workspace facade has no page preparation runner</translation>
    </message>
    <message>
        <source>工作区门面缺少图像任务执行器</source>
        <translation>The workspace facade has no image task runner</translation>
    </message>
    <message>
        <source>识别网关和任务执行器必须成对注入</source>
        <translation>The recognition gateway and its task runner must be given together</translation>
    </message>
    <message>
        <source>工作区门面缺少输出网关</source>
        <translation>The workspace facade has no output gateway</translation>
    </message>
    <message>
        <source>工作区门面需要有效的 Qt 应用事件循环</source>
        <translation>The workspace facade needs a running Qt application event loop</translation>
    </message>
    <message>
        <source>工作区门面必须在 Qt 应用线程创建</source>
        <translation>The workspace facade must be created on the Qt application thread</translation>
    </message>
    <message>
        <source>工作区门面依赖不完整</source>
        <translation>The workspace facade is missing a dependency</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_annotations</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>标注请求缺少完整的工作区或页面身份</source>
        <translation>The annotation request lacks a complete workspace or page identity</translation>
    </message>
    <message>
        <source>标注历史名称不能为空</source>
        <translation>The annotation history name must not be empty</translation>
    </message>
    <message>
        <source>新贴纸或光栅像素必须先完成无损资产准备</source>
        <translation>New sticker or raster pixels must first be stored losslessly</translation>
    </message>
    <message>
        <source>标注请求所属工作区已经变化</source>
        <translation>The workspace of this annotation request has changed</translation>
    </message>
    <message>
        <source>当前文档为只读模式，不能修改标注</source>
        <translation>The document is read-only; annotations cannot be changed</translation>
    </message>
    <message>
        <source>标注目标页面已经不存在</source>
        <translation>The page of the annotation no longer exists</translation>
    </message>
    <message>
        <source>标注目标页图像 revision 已变化</source>
        <translation>The image revision of the annotated page has changed</translation>
    </message>
    <message>
        <source>标注目标页缺少有效像素尺寸</source>
        <translation>The annotated page has no valid pixel size</translation>
    </message>
    <message>
        <source>标注画布尺寸与目标页像素尺寸不一致</source>
        <translation>The annotation canvas size does not match the page&apos;s pixel size</translation>
    </message>
    <message>
        <source>标注身份不能为空</source>
        <translation>The annotation identity must not be empty</translation>
    </message>
    <message>
        <source>同一标注层不能包含重复的 AnnotationId</source>
        <translation>An annotation layer cannot hold the same AnnotationId twice</translation>
    </message>
    <message>
        <source>标注形状数据无效</source>
        <translation>Invalid annotation shape data</translation>
    </message>
    <message>
        <source>提交标注命令失败</source>
        <translation>Could not apply the annotation command</translation>
    </message>
    <message>
        <source>标注资产仓库不可用</source>
        <translation>The annotation asset store is not available</translation>
    </message>
    <message>
        <source>标注资产准备缺少页面元数据</source>
        <translation>Preparing annotation assets lacks the page metadata</translation>
    </message>
    <message>
        <source>标注资产准备没有新图像输入</source>
        <translation>Preparing annotation assets got no new image</translation>
    </message>
    <message>
        <source>新标注图像缺少稳定 ID 或像素</source>
        <translation>A new annotation image lacks a stable ID or pixels</translation>
    </message>
    <message>
        <source>新标注图像包含重复 AnnotationId</source>
        <translation>The new annotation images repeat an AnnotationId</translation>
    </message>
    <message>
        <source>标注层包含空或重复 AnnotationId</source>
        <translation>The annotation layer holds an empty or repeated AnnotationId</translation>
    </message>
    <message>
        <source>新贴纸或光栅标注缺少有效图像像素</source>
        <translation>A new sticker or raster annotation has no valid image pixels</translation>
    </message>
    <message>
        <source>已有内容资产的标注不能重复提交新图像像素</source>
        <translation>An annotation that already has a content asset cannot take new image pixels</translation>
    </message>
    <message>
        <source>贴纸或光栅标注数据无效</source>
        <translation>Invalid sticker or raster annotation data</translation>
    </message>
    <message>
        <source>纯矢量或文字标注不能携带新图像像素</source>
        <translation>Vector or text annotations cannot carry new image pixels</translation>
    </message>
    <message>
        <source>新标注图像没有对应的贴纸或光栅 shape</source>
        <translation>A new annotation image has no matching sticker or raster shape</translation>
    </message>
    <message>
        <source>无法接管标注图像资产引用</source>
        <translation>Cannot take over the annotation image asset reference</translation>
    </message>
    <message>
        <source>无法无损保存标注图像资产</source>
        <translation>Cannot store the annotation image asset losslessly</translation>
    </message>
    <message>
        <source>无损入库后的标注形状仍不完整</source>
        <translation>The annotation shapes are still incomplete after lossless storing</translation>
    </message>
    <message>
        <source>标注资产与工作区不属于同一仓库</source>
        <translation>The annotation assets and the workspace are not in the same store</translation>
    </message>
    <message>
        <source>标注资产准备期间目标页面已经变化</source>
        <translation>The page changed while its annotation assets were being prepared</translation>
    </message>
    <message>
        <source>编辑工作区门面已经失效</source>
        <translation>The edit workspace facade is no longer valid</translation>
    </message>
    <message>
        <source>标注目标页面尚未准备完成或已经变化</source>
        <translation>The annotated page is not ready yet or has changed</translation>
    </message>
    <message>
        <source>已有图像标注正在保存，请稍候</source>
        <translation>Image annotations are already being saved. Please wait.</translation>
    </message>
    <message>
        <source>无法登记图像标注资产任务</source>
        <translation>Cannot register the image annotation asset task</translation>
    </message>
    <message>
        <source>标注资产任务没有返回结果</source>
        <translation>The annotation asset task returned no result</translation>
    </message>
    <message>
        <source>标注图像资产提交失败</source>
        <translation>Could not apply the annotation image assets</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_batch</name>
    <message>
        <source>文档批处理控制器不可用</source>
        <translation>Document batch processing is not available</translation>
    </message>
    <message>
        <source>扫描会话仍在追加页面，暂不能执行整本文档批处理</source>
        <translation>The scan session is still adding pages; whole-document batch processing cannot run yet</translation>
    </message>
    <message>
        <source>采集会话仍有页面正在补齐，暂不能执行整本文档批处理</source>
        <translation>The capture session is still completing pages; whole-document batch processing cannot run yet</translation>
    </message>
    <message>
        <source>文档批处理任务未能启动</source>
        <translation>The document batch could not be started</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_capture_save</name>
    <message>
        <source>采集页面保存服务不可用</source>
        <translation>Saving captured pages is not available</translation>
    </message>
    <message>
        <source>当前已有保存或导出任务正在执行</source>
        <translation>A save or export is already running</translation>
    </message>
    <message>
        <source>当前采集页面暂时不能覆盖保存</source>
        <translation>The captured page cannot be saved over right now</translation>
    </message>
    <message>
        <source>采集页面图片不存在：%1</source>
        <translation>The captured page image does not exist: %1</translation>
    </message>
    <message>
        <source>采集页面图片为只读，无法覆盖：%1</source>
        <translation>The captured page image is read-only and cannot be overwritten: %1</translation>
    </message>
    <message>
        <source>等待采集页面保存完成</source>
        <translation>Waiting for the captured pages to be saved</translation>
    </message>
    <message>
        <source>无法捕获采集页保存快照</source>
        <translation>Cannot take a snapshot of the captured pages to save</translation>
    </message>
    <message>
        <source>无法登记采集页保存任务</source>
        <translation>Cannot register saving the captured pages</translation>
    </message>
    <message>
        <source>采集页保存请求未被接受</source>
        <translation>The request to save captured pages was not accepted</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_export</name>
    <message>
        <source>目录图片覆盖请求的来源、页面或版本无效</source>
        <translation>The request to overwrite folder images has an invalid source, page or version</translation>
    </message>
    <message>
        <source>目录图片覆盖请求包含失效或重复页面</source>
        <translation>The request to overwrite folder images contains invalid or repeated pages</translation>
    </message>
    <message>
        <source>工作区导出协调器不可用</source>
        <translation>The workspace export coordinator is not available</translation>
    </message>
    <message>
        <source>当前没有可导出的编辑工作区</source>
        <translation>No edit workspace to export</translation>
    </message>
    <message>
        <source>当前已有导出任务正在执行</source>
        <translation>An export is already running</translation>
    </message>
    <message>
        <source>当前已有保存或导出任务正在执行</source>
        <translation>A save or export is already running</translation>
    </message>
    <message>
        <source>导出请求属于旧工作区或旧代际</source>
        <translation>The export request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>导出所需页面仍在后台准备，请稍后重试</source>
        <translation>The pages for the export are still being prepared. Please try again shortly.</translation>
    </message>
    <message>
        <source>无法捕获完整的导出快照</source>
        <translation>Cannot take a complete export snapshot</translation>
    </message>
    <message>
        <source>导出预览后的文档内容已更新，请重新确认</source>
        <translation>The document changed after the export preview. Please confirm again.</translation>
    </message>
    <message>
        <source>无法登记导出任务</source>
        <translation>Cannot register the export</translation>
    </message>
    <message>
        <source>导出请求未被接受</source>
        <translation>The export request was not accepted</translation>
    </message>
    <message>
        <source>用户取消了保存</source>
        <translation>Saving was cancelled</translation>
    </message>
    <message>
        <source>采集会话页面版本更新失败</source>
        <translation>Could not update the capture session page versions</translation>
    </message>
    <message>
        <source>采集页图片覆盖保存失败</source>
        <translation>Could not save over the captured page images</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_history</name>
    <message>
        <source>当前没有可撤销的编辑</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>撤销失败</source>
        <translation>Undo failed</translation>
    </message>
    <message>
        <source>当前没有可恢复的编辑</source>
        <translation>Nothing to redo</translation>
    </message>
    <message>
        <source>恢复失败</source>
        <translation>Redo failed</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>恢复初始状态失败</source>
        <translation>Could not return to the initial state</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_image_edit</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>图像编辑请求属于旧工作区或旧代际</source>
        <translation>The image edit request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>图像编辑目标页或像素 revision 已失效</source>
        <translation>The page or pixel revision of the image edit is no longer valid</translation>
    </message>
    <message>
        <source>图像编辑请求的工具或参数无效</source>
        <translation>The image edit request has an invalid tool or settings</translation>
    </message>
    <message>
        <source>图像预览控制器不可用</source>
        <translation>Image preview is not available</translation>
    </message>
    <message>
        <source>图像预览请求没有声明 previewRequested</source>
        <translation>The image preview request does not declare previewRequested</translation>
    </message>
    <message>
        <source>图像预览任务未能启动</source>
        <translation>The image preview could not be started</translation>
    </message>
    <message>
        <source>图像应用控制器不可用</source>
        <translation>Applying images is not available</translation>
    </message>
    <message>
        <source>正式图像应用不能携带预览标记</source>
        <translation>A final image apply cannot carry a preview mark</translation>
    </message>
    <message>
        <source>图像应用任务未能启动</source>
        <translation>The image apply could not be started</translation>
    </message>
    <message>
        <source>当前没有可读取的图像预览</source>
        <translation>There is no image preview to read</translation>
    </message>
    <message>
        <source>框选结果属于旧工作区或旧代际</source>
        <translation>The selection result belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>框选结果目标页或像素 revision 已失效</source>
        <translation>The page or pixel revision of the selection result is no longer valid</translation>
    </message>
    <message>
        <source>框选结果为空或改变了页面像素尺寸</source>
        <translation>The selection result is empty or changed the page&apos;s pixel size</translation>
    </message>
    <message>
        <source>框选结果缺少历史名称</source>
        <translation>The selection result has no history name</translation>
    </message>
    <message>
        <source>框选结果未能提交</source>
        <translation>The selection result could not be applied</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_insert</name>
    <message>
        <source>采集会话资产移交无效</source>
        <translation>The capture session asset hand-over is invalid</translation>
    </message>
    <message>
        <source>插入页面</source>
        <translation>Insert pages</translation>
    </message>
    <message>
        <source>未读取到可插入页面</source>
        <translation>No pages to insert were read</translation>
    </message>
    <message>
        <source>没有可插入的图像</source>
        <translation>No images to insert</translation>
    </message>
    <message>
        <source>插入图像包含空页面</source>
        <translation>The images to insert include an empty page</translation>
    </message>
    <message>
        <source>没有有效的插入文件或分辨率</source>
        <translation>No valid files or resolution to insert</translation>
    </message>
    <message>
        <source>插入文件路径不能为空</source>
        <translation>The path of a file to insert must not be empty</translation>
    </message>
    <message>
        <source>采集会话移交无效</source>
        <translation>The capture session hand-over is invalid</translation>
    </message>
    <message>
        <source>采集会话没有可插入页面</source>
        <translation>The capture session has no pages to insert</translation>
    </message>
    <message>
        <source>无法写入插页无损图像资产</source>
        <translation>Cannot store the inserted page images losslessly</translation>
    </message>
    <message>
        <source>无法接管插页图像资产引用</source>
        <translation>Cannot take over the inserted page image asset reference</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>插页请求所属工作区已经失效</source>
        <translation>The workspace of this insert request is no longer valid</translation>
    </message>
    <message>
        <source>当前文档不允许插入页面</source>
        <translation>This document does not allow inserting pages</translation>
    </message>
    <message>
        <source>插入位置对应的页面已经不存在</source>
        <translation>The page at the insert position no longer exists</translation>
    </message>
    <message>
        <source>已有插页任务正在处理</source>
        <translation>Pages are already being inserted</translation>
    </message>
    <message>
        <source>无法登记插页任务</source>
        <translation>Cannot register inserting the pages</translation>
    </message>
    <message>
        <source>插入页面失败</source>
        <translation>Inserting pages failed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_materialization</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>目标页面已不存在或身份无效</source>
        <translation>The page no longer exists or its identity is invalid</translation>
    </message>
    <message>
        <source>当前没有可准备的编辑工作区</source>
        <translation>No edit workspace to prepare</translation>
    </message>
    <message>
        <source>当前没有可准备的输出页面</source>
        <translation>No output pages to prepare</translation>
    </message>
    <message>
        <source>输出页面缺少可重新物化的稳定来源</source>
        <translation>An output page has no stable source to prepare it again</translation>
    </message>
    <message>
        <source>没有选择需要准备的输出页面</source>
        <translation>No output pages were chosen for preparation</translation>
    </message>
    <message>
        <source>输出选页包含空或重复 PageId</source>
        <translation>The chosen output pages include an empty or repeated PageId</translation>
    </message>
    <message>
        <source>所选输出页面已经不存在</source>
        <translation>The chosen output pages no longer exist</translation>
    </message>
    <message>
        <source>所选输出页面缺少可重新物化的稳定来源</source>
        <translation>The chosen output pages have no stable source to prepare them again</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_open</name>
    <message>
        <source>采集会话移交无效</source>
        <translation>The capture session hand-over is invalid</translation>
    </message>
    <message>
        <source>编辑器正在保存或导出，暂时不能打开采集会话</source>
        <translation>The editor is saving or exporting; the capture session cannot be opened right now</translation>
    </message>
    <message>
        <source>采集会话与编辑器没有共用图像资产仓</source>
        <translation>The capture session and the editor do not share an image asset store</translation>
    </message>
    <message>
        <source>采集会话没有页面</source>
        <translation>The capture session has no pages</translation>
    </message>
    <message>
        <source>无法打开采集会话</source>
        <translation>Cannot open the capture session</translation>
    </message>
    <message>
        <source>当前编辑工作区不是该采集会话</source>
        <translation>The current edit workspace is not this capture session</translation>
    </message>
    <message>
        <source>采集会话资产仓已经失效</source>
        <translation>The capture session asset store is no longer valid</translation>
    </message>
    <message>
        <source>新采集页的资产租约不完整</source>
        <translation>The asset lease of the newly captured pages is incomplete</translation>
    </message>
    <message>
        <source>无法追加新采集页</source>
        <translation>Cannot add the newly captured pages</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_output</name>
    <message>
        <source>选页打印请求没有目标页面</source>
        <translation>The print request for chosen pages has no pages</translation>
    </message>
    <message>
        <source>打印页面版本与 PageId 数量不一致</source>
        <translation>The print page versions do not match the number of PageIds</translation>
    </message>
    <message>
        <source>打印请求包含空或重复 PageId</source>
        <translation>The print request includes an empty or repeated PageId</translation>
    </message>
    <message>
        <source>打印目标页面已不存在</source>
        <translation>A page to print no longer exists</translation>
    </message>
    <message>
        <source>打印目标页面像素版本已更新</source>
        <translation>The pixel version of a page to print has changed</translation>
    </message>
    <message>
        <source>当前没有可输出的编辑工作区</source>
        <translation>No edit workspace to output</translation>
    </message>
    <message>
        <source>输出页面请求属于旧工作区或旧代际</source>
        <translation>The output page request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>输出所需页面仍在后台准备，请稍后重试</source>
        <translation>The pages for the output are still being prepared. Please try again shortly.</translation>
    </message>
    <message>
        <source>无法捕获完整的输出快照</source>
        <translation>Cannot take a complete output snapshot</translation>
    </message>
    <message>
        <source>当前没有可打印的编辑工作区</source>
        <translation>No edit workspace to print</translation>
    </message>
    <message>
        <source>打印请求属于旧工作区或旧代际</source>
        <translation>The print request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>打印快照捕获范围无效</source>
        <translation>Invalid print snapshot range</translation>
    </message>
    <message>
        <source>打印所需页面仍在后台准备，请稍后重试</source>
        <translation>The pages for printing are still being prepared. Please try again shortly.</translation>
    </message>
    <message>
        <source>无法捕获完整的打印快照</source>
        <translation>Cannot take a complete print snapshot</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_page_order</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>当前文档不允许调整页序</source>
        <translation>This document does not allow reordering pages</translation>
    </message>
    <message>
        <source>移动页面</source>
        <translation>Move page</translation>
    </message>
    <message>
        <source>移动页面失败</source>
        <translation>Could not move the page</translation>
    </message>
    <message>
        <source>当前文档不允许删除页面</source>
        <translation>This document does not allow deleting pages</translation>
    </message>
    <message>
        <source>删除页面</source>
        <translation>Delete page</translation>
    </message>
    <message>
        <source>批量删除页面</source>
        <translation>Delete pages</translation>
    </message>
    <message>
        <source>删除页面失败</source>
        <translation>Could not delete the page</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_page_structure</name>
    <message>
        <source>派生页面图像无效</source>
        <translation>Invalid derived page image</translation>
    </message>
    <message>
        <source>无法接管页面结构资产引用</source>
        <translation>Cannot take over the page structure asset reference</translation>
    </message>
    <message>
        <source>无法写入页面结构无损资产</source>
        <translation>Cannot store the page structure asset losslessly</translation>
    </message>
    <message>
        <source>无法读取待拆分页面图像</source>
        <translation>Cannot read the page image to split</translation>
    </message>
    <message>
        <source>无法生成拆分页图像</source>
        <translation>Cannot create the split page images</translation>
    </message>
    <message>
        <source>无法安全映射拆分页标注</source>
        <translation>Cannot map the annotations of the split page safely</translation>
    </message>
    <message>
        <source>无法读取待合并页面图像</source>
        <translation>Cannot read the page images to merge</translation>
    </message>
    <message>
        <source>无法生成合并页面图像</source>
        <translation>Cannot create the merged page image</translation>
    </message>
    <message>
        <source>无法安全映射合并页面标注</source>
        <translation>Cannot map the annotations of the merged page safely</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>页面拆分方向无效</source>
        <translation>Invalid page split direction</translation>
    </message>
    <message>
        <source>页面拆分请求所属工作区已经失效</source>
        <translation>The workspace of this split request is no longer valid</translation>
    </message>
    <message>
        <source>当前文档不允许拆分页面</source>
        <translation>This document does not allow splitting pages</translation>
    </message>
    <message>
        <source>待拆分页面尚未准备完成或像素已变化</source>
        <translation>The page to split is not ready yet or its pixels have changed</translation>
    </message>
    <message>
        <source>页面拆分引导线无效</source>
        <translation>Invalid page split guide</translation>
    </message>
    <message>
        <source>页面拆分位置无效</source>
        <translation>Invalid page split position</translation>
    </message>
    <message>
        <source>分割位置过于靠边，请把虚线拖回页面中间一些再确认</source>
        <translation>The split is too close to the edge. Drag the dashed line further into the page, then confirm.</translation>
    </message>
    <message>
        <source>已有页面结构任务正在处理</source>
        <translation>A page structure task is already running</translation>
    </message>
    <message>
        <source>无法保护待拆分页面资产</source>
        <translation>Cannot protect the assets of the page to split</translation>
    </message>
    <message>
        <source>无法登记页面拆分任务</source>
        <translation>Cannot register the page split</translation>
    </message>
    <message>
        <source>页面合并方向无效</source>
        <translation>Invalid page merge direction</translation>
    </message>
    <message>
        <source>页面合并请求所属工作区已经失效</source>
        <translation>The workspace of this merge request is no longer valid</translation>
    </message>
    <message>
        <source>当前文档不允许合并页面</source>
        <translation>This document does not allow merging pages</translation>
    </message>
    <message>
        <source>请选择两个不同页面进行合并</source>
        <translation>Please choose two different pages to merge</translation>
    </message>
    <message>
        <source>待合并页面尚未准备完成或像素已变化</source>
        <translation>The pages to merge are not ready yet or their pixels have changed</translation>
    </message>
    <message>
        <source>无法保护待合并页面资产</source>
        <translation>Cannot protect the assets of the pages to merge</translation>
    </message>
    <message>
        <source>无法登记页面合并任务</source>
        <translation>Cannot register the page merge</translation>
    </message>
    <message>
        <source>左右合并页面</source>
        <translation>Merge pages side by side</translation>
    </message>
    <message>
        <source>上下合并页面</source>
        <translation>Merge pages top to bottom</translation>
    </message>
    <message>
        <source>左右分割页面</source>
        <translation>Split page left and right</translation>
    </message>
    <message>
        <source>上下分割页面</source>
        <translation>Split page top and bottom</translation>
    </message>
    <message>
        <source>页面结构任务结果不完整</source>
        <translation>The page structure task result is incomplete</translation>
    </message>
    <message>
        <source>页面结构命令提交失败</source>
        <translation>Could not apply the page structure command</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_recognition</name>
    <message>
        <source>识别控制器不可用</source>
        <translation>Recognition is not available</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>识别请求属于旧工作区或旧代际</source>
        <translation>The recognition request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>识别目标页或像素 revision 已失效</source>
        <translation>The page or pixel revision to recognise is no longer valid</translation>
    </message>
    <message>
        <source>识别图像为空</source>
        <translation>The image to recognise is empty</translation>
    </message>
    <message>
        <source>识别图像与目标页面不匹配</source>
        <translation>The image to recognise does not match the page</translation>
    </message>
    <message>
        <source>空白页检测控制器不可用</source>
        <translation>Blank page detection is not available</translation>
    </message>
    <message>
        <source>空白页检测请求属于旧工作区或旧代际</source>
        <translation>The blank page detection request belongs to an old workspace or generation</translation>
    </message>
    <message>
        <source>空白页检测请求的工具或页面集合无效</source>
        <translation>The blank page detection request has an invalid tool or page set</translation>
    </message>
    <message>
        <source>空白页检测缺少类型化删除强度参数</source>
        <translation>Blank page detection lacks its typed removal strength</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_rectification</name>
    <message>
        <source>自动展平任务依赖不完整</source>
        <translation>Automatic flattening is missing a dependency</translation>
    </message>
    <message>
        <source>无法读取自动展平源图</source>
        <translation>Cannot read the image to flatten</translation>
    </message>
    <message>
        <source>未能安全生成多个展平页面</source>
        <translation>Could not create several flattened pages safely</translation>
    </message>
    <message>
        <source>无法无损保存自动展平页面</source>
        <translation>Cannot store the flattened pages losslessly</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>自动展平执行器不可用</source>
        <translation>Automatic flattening is not available</translation>
    </message>
    <message>
        <source>自动展平页面处理方式无效</source>
        <translation>Invalid way to handle the flattened pages</translation>
    </message>
    <message>
        <source>自动展平请求所属工作区已经失效</source>
        <translation>The workspace of this flattening request is no longer valid</translation>
    </message>
    <message>
        <source>当前文档不允许自动展平</source>
        <translation>This document does not allow automatic flattening</translation>
    </message>
    <message>
        <source>自动展平目标页或像素版本已经失效</source>
        <translation>The page or pixel version to flatten is no longer valid</translation>
    </message>
    <message>
        <source>已有页面结构任务正在处理</source>
        <translation>A page structure task is already running</translation>
    </message>
    <message>
        <source>无法保护自动展平源图资产</source>
        <translation>Cannot protect the image asset to flatten</translation>
    </message>
    <message>
        <source>无法登记自动展平任务</source>
        <translation>Cannot register the automatic flattening</translation>
    </message>
    <message>
        <source>自动展平并插入页面</source>
        <translation>Flatten automatically and insert pages</translation>
    </message>
    <message>
        <source>自动展平并替换原图</source>
        <translation>Flatten automatically and replace the original</translation>
    </message>
    <message>
        <source>自动展平页面提交失败</source>
        <translation>Could not apply the flattened pages</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_safe_leave</name>
    <message>
        <source>安全离开编排不可用</source>
        <translation>Leaving safely is not available</translation>
    </message>
    <message>
        <source>安全离开动作无效</source>
        <translation>Invalid leave action</translation>
    </message>
    <message>
        <source>已有安全离开请求正在等待结果</source>
        <translation>A request to leave is already waiting for its result</translation>
    </message>
    <message>
        <source>正在打开的文档无法安全取消</source>
        <translation>The document being opened cannot be cancelled safely</translation>
    </message>
    <message>
        <source>取消打开期间又启动了新的打开任务</source>
        <translation>A new open started while the previous one was being cancelled</translation>
    </message>
    <message>
        <source>当前保存任务不属于可复用的普通保存</source>
        <translation>The running save is not an ordinary save that can be reused</translation>
    </message>
    <message>
        <source>提示期间编辑工作区已经切换</source>
        <translation>The edit workspace changed while the prompt was shown</translation>
    </message>
    <message>
        <source>安全离开提示返回了无效选择</source>
        <translation>The leave prompt returned an invalid choice</translation>
    </message>
    <message>
        <source>用户取消了安全离开</source>
        <translation>Leaving was cancelled</translation>
    </message>
    <message>
        <source>离开前保存未能启动</source>
        <translation>Saving before leaving could not be started</translation>
    </message>
    <message>
        <source>保存未完成，当前文档仍有未保存的更改</source>
        <translation>Saving did not finish; the document still has unsaved changes</translation>
    </message>
    <message>
        <source>安全离开请求身份与保存任务不一致</source>
        <translation>The leave request does not match the save task</translation>
    </message>
    <message>
        <source>保存结果属于已经失效的工作区</source>
        <translation>The save result belongs to a workspace that is no longer valid</translation>
    </message>
    <message>
        <source>保存结果与等待离开的快照不一致</source>
        <translation>The save result does not match the snapshot waiting to leave</translation>
    </message>
    <message>
        <source>保存期间工作区再次发生修改</source>
        <translation>The workspace changed again during the save</translation>
    </message>
    <message>
        <source>保存未成功，不能离开当前工作区</source>
        <translation>Saving did not succeed; the workspace cannot be left</translation>
    </message>
    <message>
        <source>离开前的保存已中止，当前文档仍有未保存的更改</source>
        <translation>Saving before leaving was stopped; the document still has unsaved changes</translation>
    </message>
    <message>
        <source>无法关闭当前编辑工作区</source>
        <translation>Cannot close the edit workspace</translation>
    </message>
    <message>
        <source>安全离开结果属于已经失效的工作区</source>
        <translation>The leave result belongs to a workspace that is no longer valid</translation>
    </message>
    <message>
        <source>离开结果等待期间工作区再次发生修改</source>
        <translation>The workspace changed again while waiting to leave</translation>
    </message>
    <message>
        <source>确认丢弃后工作区又发生了新的修改</source>
        <translation>The workspace changed again after discarding was confirmed</translation>
    </message>
    <message>
        <source>编辑工作区已经失效</source>
        <translation>The edit workspace is no longer valid</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_save</name>
    <message>
        <source>工作区输出控制器不可用</source>
        <translation>Workspace output is not available</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>安全离开请求正在等待结果，不能重复保存</source>
        <translation>A request to leave is waiting for its result; cannot save again</translation>
    </message>
    <message>
        <source>当前已有保存任务正在运行</source>
        <translation>A save is already running</translation>
    </message>
    <message>
        <source>当前仍在打开、预览或应用图像，请稍候保存</source>
        <translation>Still opening, previewing or applying images. Please wait before saving.</translation>
    </message>
    <message>
        <source>当前文档处于只读查看模式，不能覆盖保存</source>
        <translation>The document is open read-only and cannot be saved over</translation>
    </message>
    <message>
        <source>当前工作区缺少有效源路径或格式</source>
        <translation>The workspace has no valid source path or format</translation>
    </message>
    <message>
        <source>无法启动当前来源保存任务</source>
        <translation>Cannot start saving to the source</translation>
    </message>
    <message>
        <source>无法捕获完整的输出快照</source>
        <translation>Cannot take a complete output snapshot</translation>
    </message>
    <message>
        <source>无法登记保存页面准备任务</source>
        <translation>Cannot register preparing the pages to save</translation>
    </message>
    <message>
        <source>保存所需页面准备失败</source>
        <translation>Preparing the pages to save failed</translation>
    </message>
    <message>
        <source>页面准备期间工作区发生修改，请重新保存</source>
        <translation>The workspace changed while the pages were being prepared. Please save again.</translation>
    </message>
    <message>
        <source>页面准备后仍无法捕获完整输出快照</source>
        <translation>Still cannot take a complete output snapshot after preparing the pages</translation>
    </message>
    <message>
        <source>用户取消了保存</source>
        <translation>Saving was cancelled</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_view</name>
    <message>
        <source>采集会话保存服务不可用</source>
        <translation>Saving capture sessions is not available</translation>
    </message>
    <message>
        <source>采集仍在进行或页面仍在处理；已就绪页面可以编辑，采集结束并完成自动保存后可保存</source>
        <translation>Capture is still running or pages are still being processed; ready pages can be edited, and saving is possible once capture ends and the automatic save finishes</translation>
    </message>
    <message>
        <source>正在自动保存采集页面，完成后可保存</source>
        <translation>Saving the captured pages automatically; you can save once it finishes</translation>
    </message>
    <message>
        <source>页面已插入、删除或重新排序，不能覆盖原采集文件，请导出 PDF/OFD 或将图片另存到新文件夹</source>
        <translation>Pages were inserted, deleted or reordered, so the original capture files cannot be overwritten. Please export PDF/OFD or save the images to a new folder.</translation>
    </message>
    <message>
        <source>采集文件尚未保存成功</source>
        <translation>The capture files have not been saved yet</translation>
    </message>
    <message>
        <source>采集页面保存基线尚未就绪</source>
        <translation>The baseline for saving captured pages is not ready yet</translation>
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
    <name>Quillo::doc-app/output/output_page_composition</name>
    <message>
        <source>无法读取标注图像资产</source>
        <translation>Cannot read the annotation image asset</translation>
    </message>
    <message>
        <source>输出页面的身份或图像元数据无效</source>
        <translation>The output page&apos;s identity or image metadata is invalid</translation>
    </message>
    <message>
        <source>无法读取输出页面基础图像</source>
        <translation>Cannot read the output page&apos;s base image</translation>
    </message>
    <message>
        <source>基础图像尺寸与输出快照不一致</source>
        <translation>The base image size does not match the output snapshot</translation>
    </message>
    <message>
        <source>标注画布尺寸与输出页面不一致</source>
        <translation>The annotation canvas size does not match the output page</translation>
    </message>
    <message>
        <source>无法创建输出页面绘制上下文</source>
        <translation>Cannot create the drawing context of the output page</translation>
    </message>
    <message>
        <source>输出标注 %1 无效</source>
        <translation>Output annotation %1 is invalid</translation>
    </message>
    <message>
        <source>输出标注 %1 绘制失败：%2</source>
        <translation>Drawing output annotation %1 failed: %2</translation>
    </message>
    <message>
        <source>输出快照与请求身份不一致</source>
        <translation>The output snapshot does not match the request</translation>
    </message>
    <message>
        <source>输出页面预览尺寸无效</source>
        <translation>Invalid output page preview size</translation>
    </message>
    <message>
        <source>无法合成输出页面可见内容</source>
        <translation>Cannot compose the visible content of the output page</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/output/workspace_output_gateway</name>
    <message>
        <source>%1保存已取消，源文件未发布</source>
        <translation>%1 save cancelled; the source file was not replaced</translation>
    </message>
    <message>
        <source>无法原子发布 %1 源文件</source>
        <translation>Cannot publish the %1 source file atomically</translation>
    </message>
    <message>
        <source>%1 第 %2 页合成尺寸与输出快照不一致</source>
        <translation>%1 page %2: the composed size does not match the output snapshot</translation>
    </message>
    <message>
        <source>无法编码 %1 暂存文件</source>
        <translation>Cannot encode the %1 staging file</translation>
    </message>
    <message>
        <source>单图片</source>
        <translation>Single image</translation>
    </message>
    <message>
        <source>无法合成单图片页面的可见内容</source>
        <translation>Cannot compose the visible content of the single-image page</translation>
    </message>
    <message>
        <source>合成图片尺寸与输出快照不一致</source>
        <translation>The composed image size does not match the output snapshot</translation>
    </message>
    <message>
        <source>无法原子写回单图片源文件</source>
        <translation>Cannot write the single-image source file back atomically</translation>
    </message>
    <message>
        <source>工作区保存网关缺少图像资产仓库</source>
        <translation>The workspace save gateway has no image asset store</translation>
    </message>
    <message>
        <source>工作区保存缺少不可变输出快照</source>
        <translation>The workspace save has no immutable output snapshot</translation>
    </message>
    <message>
        <source>工作区保存缺少共享取消令牌</source>
        <translation>The workspace save has no shared cancellation token</translation>
    </message>
    <message>
        <source>工作区保存网关只接受覆盖保存请求</source>
        <translation>The workspace save gateway accepts only save-over-source requests</translation>
    </message>
    <message>
        <source>覆盖保存目标必须与快照源路径一致</source>
        <translation>The save target must be the snapshot&apos;s source path</translation>
    </message>
    <message>
        <source>%1 保存至少需要一页</source>
        <translation>A %1 save needs at least one page</translation>
    </message>
    <message>
        <source>%1 保存格式与源文件扩展名不一致</source>
        <translation>The %1 save format does not match the source file&apos;s extension</translation>
    </message>
    <message>
        <source>%1 输出第 %2 页的图像元数据无效</source>
        <translation>%1 output page %2 has invalid image metadata</translation>
    </message>
    <message>
        <source>TIFF 保存不支持当前文档来源</source>
        <translation>TIFF saving does not support the current document&apos;s source</translation>
    </message>
    <message>
        <source>TIFF 保存格式与源文件扩展名不一致</source>
        <translation>The TIFF save format does not match the source file&apos;s extension</translation>
    </message>
    <message>
        <source>TIFF 保存至少需要一页</source>
        <translation>A TIFF save needs at least one page</translation>
    </message>
    <message>
        <source>TIFF 输出第 %1 页的图像元数据无效</source>
        <translation>TIFF output page %1 has invalid image metadata</translation>
    </message>
    <message>
        <source>工作区保存网关暂不支持当前文档来源</source>
        <translation>The workspace save gateway does not support the current document&apos;s source yet</translation>
    </message>
    <message>
        <source>单图片保存必须且只能包含一页</source>
        <translation>A single-image save must contain exactly one page</translation>
    </message>
    <message>
        <source>单图片源文件扩展名不受支持：%1</source>
        <translation>Unsupported single-image source file extension: %1</translation>
    </message>
    <message>
        <source>保存格式与源文件扩展名不一致：%1 / %2</source>
        <translation>The save format does not match the source file&apos;s extension: %1 / %2</translation>
    </message>
    <message>
        <source>单图片输出页的图像元数据无效</source>
        <translation>The single-image output page has invalid image metadata</translation>
    </message>
    <message>
        <source>单图片输出任务从错误线程提交</source>
        <translation>The single-image output task was submitted from the wrong thread</translation>
    </message>
    <message>
        <source>单图片输出网关正在关闭</source>
        <translation>The single-image output gateway is shutting down</translation>
    </message>
    <message>
        <source>单图片保存发生异常：%1</source>
        <translation>The single-image save failed with an exception: %1</translation>
    </message>
    <message>
        <source>单图片保存发生未知异常</source>
        <translation>The single-image save failed with an unknown exception</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/output/workspace_print_snapshot</name>
    <message>
        <source>打印快照缺少输出文档或资产仓库</source>
        <translation>The print snapshot lacks its output document or asset store</translation>
    </message>
    <message>
        <source>打印快照与请求身份不一致</source>
        <translation>The print snapshot does not match the request</translation>
    </message>
    <message>
        <source>无法保护打印快照图像资产</source>
        <translation>Cannot protect the print snapshot&apos;s image assets</translation>
    </message>
    <message>
        <source>打印快照已经失效</source>
        <translation>The print snapshot is no longer valid</translation>
    </message>
    <message>
        <source>打印页面序号超出快照范围</source>
        <translation>The print page number is outside the snapshot</translation>
    </message>
    <message>
        <source>打印预览尺寸无效</source>
        <translation>Invalid print preview size</translation>
    </message>
    <message>
        <source>打印分辨率无效</source>
        <translation>Invalid print resolution</translation>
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
    <name>Quillo::doc-app/workspace/annotation_layer_mapping</name>
    <message>
        <source>拆分源画布与标注图层画布不一致</source>
        <translation>The split source canvas differs from the annotation layer canvas</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/document_batch_commit</name>
    <message>
        <source>批处理提交缺少工具描述或页面结果</source>
        <translation>The batch commit lacks a tool description or page results</translation>
    </message>
    <message>
        <source>批处理提交前页面或 imageRevision 已变化</source>
        <translation>The page or imageRevision changed before the batch was applied</translation>
    </message>
    <message>
        <source>批处理执行器返回了无效图像或 GeometryMapping</source>
        <translation>The batch runner returned an invalid image or GeometryMapping</translation>
    </message>
    <message>
        <source>逐页批处理不接受 split/merge 结构结果</source>
        <translation>A page-by-page batch does not accept split/merge structure results</translation>
    </message>
    <message>
        <source>批处理结果 GeometryKind 与 ToolInvocation 不一致</source>
        <translation>The batch result&apos;s GeometryKind does not match the ToolInvocation</translation>
    </message>
    <message>
        <source>批处理几何映射源尺寸与捕获输入不一致</source>
        <translation>The batch geometry mapping&apos;s source size does not match the captured input</translation>
    </message>
    <message>
        <source>批处理几何映射输出尺寸与结果图像不一致</source>
        <translation>The batch geometry mapping&apos;s output size does not match the result image</translation>
    </message>
    <message>
        <source>批处理页面的非空标注层缺少有效画布</source>
        <translation>A non-empty annotation layer of a batch page has no valid canvas</translation>
    </message>
    <message>
        <source>批处理页面标注映射失败</source>
        <translation>Mapping the annotations of a batch page failed</translation>
    </message>
    <message>
        <source>文档批处理</source>
        <translation>Document batch</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_command</name>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>The page revision clock is exhausted</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace</name>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>The page revision clock is exhausted</translation>
    </message>
    <message>
        <source>缺少 revision 协调输入</source>
        <translation>The revision coordination input is missing</translation>
    </message>
    <message>
        <source>历史快照的工作区身份或 generation 不一致</source>
        <translation>The workspace identity or generation of the history snapshot does not match</translation>
    </message>
    <message>
        <source>待发布工作区快照</source>
        <translation>The workspace snapshot to publish</translation>
    </message>
    <message>
        <source>待发布工作区缺少已登记的 WorkspaceId</source>
        <translation>The workspace to publish has no registered WorkspaceId</translation>
    </message>
    <message>
        <source>待发布历史包含空快照节点</source>
        <translation>The history to publish contains an empty snapshot node</translation>
    </message>
    <message>
        <source>reset 输入</source>
        <translation>The reset input</translation>
    </message>
    <message>
        <source>同一工作区 reset 必须使 generation 严格递增</source>
        <translation>A reset of the same workspace must strictly increase the generation</translation>
    </message>
    <message>
        <source>工作区身份已使用，不能回切：%1</source>
        <translation>The workspace identity was already used and cannot be switched back to: %1</translation>
    </message>
    <message>
        <source>reset 输入的页面 revision 已耗尽</source>
        <translation>The page revisions of the reset input are exhausted</translation>
    </message>
    <message>
        <source>reset 后的页面 revision 时钟已耗尽</source>
        <translation>The page revision clock is exhausted after the reset</translation>
    </message>
    <message>
        <source>%1包含无效文档来源</source>
        <translation>%1 contains an invalid document source</translation>
    </message>
    <message>
        <source>%1包含无效页面物化状态：%2</source>
        <translation>%1 contains an invalid page preparation state: %2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_capture</name>
    <message>
        <source>当前没有打开编辑工作区</source>
        <translation>No edit workspace is open</translation>
    </message>
    <message>
        <source>不能自动移除已有图像的采集页</source>
        <translation>A captured page that already has an image cannot be removed automatically</translation>
    </message>
    <message>
        <source>采集页移除时发现损坏的编辑历史</source>
        <translation>Removing a captured page found a damaged edit history</translation>
    </message>
    <message>
        <source>采集追加页面必须使用全新且唯一的 Page ID</source>
        <translation>Pages added by capture must use new and unique Page IDs</translation>
    </message>
    <message>
        <source>采集追加时发现损坏的编辑历史</source>
        <translation>Adding captured pages found a damaged edit history</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_history</name>
    <message>
        <source>撤销历史缺少 before 快照</source>
        <translation>The undo history has no before snapshot</translation>
    </message>
    <message>
        <source>恢复历史缺少 after 快照</source>
        <translation>The redo history has no after snapshot</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/image_edit_command_builder</name>
    <message>
        <source>图像执行器成功结果没有移交输出资产租约</source>
        <translation>A successful image run did not hand over the output asset lease</translation>
    </message>
    <message>
        <source>图像执行器成功结果的资产租约必须且只能覆盖输出资产</source>
        <translation>The asset lease of a successful image run must cover exactly the output asset</translation>
    </message>
    <message>
        <source>图像执行器返回了无效的图像或几何映射</source>
        <translation>The image runner returned an invalid image or geometry mapping</translation>
    </message>
    <message>
        <source>图像执行结果缺少有效像素尺寸或 DPI</source>
        <translation>The image run result has no valid pixel size or DPI</translation>
    </message>
    <message>
        <source>单页图像控制器不接受拆分或合并结构结果</source>
        <translation>Single-page image editing does not accept split or merge results</translation>
    </message>
    <message>
        <source>执行结果的 GeometryKind 与强类型工具协议不一致</source>
        <translation>The result&apos;s GeometryKind does not match the typed tool protocol</translation>
    </message>
    <message>
        <source>图像执行请求的预览代理尺寸无效</source>
        <translation>The preview proxy size of the image run request is invalid</translation>
    </message>
    <message>
        <source>几何映射源尺寸与预览代理不一致</source>
        <translation>The geometry mapping&apos;s source size does not match the preview proxy</translation>
    </message>
    <message>
        <source>几何映射源尺寸与任务输入图像不一致</source>
        <translation>The geometry mapping&apos;s source size does not match the task&apos;s input image</translation>
    </message>
    <message>
        <source>几何映射输出尺寸与结果图像不一致</source>
        <translation>The geometry mapping&apos;s output size does not match the result image</translation>
    </message>
    <message>
        <source>应用前目标页图像 revision 已变化</source>
        <translation>The page&apos;s image revision changed before applying</translation>
    </message>
    <message>
        <source>非空标注层缺少有效源画布，无法安全映射</source>
        <translation>A non-empty annotation layer has no valid source canvas and cannot be mapped safely</translation>
    </message>
    <message>
        <source>页面标注几何映射失败</source>
        <translation>Mapping the page annotations&apos; geometry failed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/page_load_state</name>
    <message>
        <source>等价冷页快照产生了冲突的物化指纹</source>
        <translation>Equivalent cold page snapshots produced conflicting preparation fingerprints</translation>
    </message>
    <message>
        <source>页面加载状态属于已经失效的工作区</source>
        <translation>The page load state belongs to a workspace that is no longer valid</translation>
    </message>
    <message>
        <source>页面加载运行态无效</source>
        <translation>Invalid page load running state</translation>
    </message>
    <message>
        <source>页面加载状态目标或 revision 已失效</source>
        <translation>The target or revision of the page load state is no longer valid</translation>
    </message>
    <message>
        <source>物化结果属于已经失效的工作区</source>
        <translation>The preparation result belongs to a workspace that is no longer valid</translation>
    </message>
    <message>
        <source>物化目标页或输入 revision 已失效</source>
        <translation>The page or input revision to prepare is no longer valid</translation>
    </message>
    <message>
        <source>目标页已经完成物化</source>
        <translation>The page is already prepared</translation>
    </message>
    <message>
        <source>物化结果的图像或页面元数据无效</source>
        <translation>The image or page metadata of the preparation result is invalid</translation>
    </message>
    <message>
        <source>冷页标注坐标空间与物化图像不一致</source>
        <translation>The annotation coordinate space of the cold page does not match the prepared image</translation>
    </message>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>The page revision clock is exhausted</translation>
    </message>
    <message>
        <source>物化期间发现空历史快照节点</source>
        <translation>An empty history snapshot node was found during preparation</translation>
    </message>
    <message>
        <source>指纹迁移期间发现空历史快照节点</source>
        <translation>An empty history snapshot node was found while moving fingerprints</translation>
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
    <name>Quillo::doc-audit/audit_queue</name>
    <message>
        <source>无法创建审计队列目录：%1</source>
        <translation>Cannot create the audit queue folder: %1</translation>
    </message>
    <message>
        <source>无法打开审计队列：%1</source>
        <translation>Cannot open the audit queue: %1</translation>
    </message>
    <message>
        <source>审计队列版本过新，当前程序无法安全读取</source>
        <translation>The audit queue was written by a newer version and cannot be read safely</translation>
    </message>
    <message>
        <source>审计事件缺少有效编号或发生时间</source>
        <translation>The audit event has no valid ID or time</translation>
    </message>
    <message>
        <source>clientEventId 已存在且事件内容不一致</source>
        <translation>clientEventId already exists with different event content</translation>
    </message>
    <message>
        <source>事件中的重复页内容不一致：第 %1 页</source>
        <translation>A repeated page of the event differs: page %1</translation>
    </message>
    <message>
        <source>事件当前状态不允许开始上传</source>
        <translation>The event cannot start uploading in its current state</translation>
    </message>
    <message>
        <source>未找到待确认的审计页面</source>
        <translation>The audit page to confirm was not found</translation>
    </message>
    <message>
        <source>完成事件当前状态不允许确认本地清理</source>
        <translation>The event cannot confirm its local clean-up in its current state</translation>
    </message>
    <message>
        <source>本地清理状态无法更新</source>
        <translation>The local clean-up state cannot be updated</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_recorder</name>
    <message>
        <source>无法创建审计暂存图片</source>
        <translation>Cannot create the staged audit image</translation>
    </message>
    <message>
        <source>审计图片编码失败：%1</source>
        <translation>Audit image encoding failed: %1</translation>
    </message>
    <message>
        <source>无法读取审计暂存图片</source>
        <translation>Cannot read the staged audit image</translation>
    </message>
    <message>
        <source>无法计算审计图片 SHA-256</source>
        <translation>Cannot compute the SHA-256 of the audit image</translation>
    </message>
    <message>
        <source>审计队列尚未初始化</source>
        <translation>The audit queue is not initialised</translation>
    </message>
    <message>
        <source>审计事件编号必须是无大括号 UUID</source>
        <translation>The audit event ID must be a UUID without braces</translation>
    </message>
    <message>
        <source>没有可上报的最终成稿页</source>
        <translation>There is no final page to report</translation>
    </message>
    <message>
        <source>无法创建审计图片暂存目录</source>
        <translation>Cannot create the audit image staging folder</translation>
    </message>
    <message>
        <source>磁盘剩余空间低于 2 GB，未暂存审计图片</source>
        <translation>Less than 2 GB of disk space left; audit images were not staged</translation>
    </message>
    <message>
        <source>无法创建本次审计事件目录</source>
        <translation>Cannot create the folder for this audit event</translation>
    </message>
    <message>
        <source>审计图片编码失败</source>
        <translation>Audit image encoding failed</translation>
    </message>
    <message>
        <source>第 %1 页成稿超过 %2 MB 上限</source>
        <translation>Page %1 exceeds the %2 MB limit</translation>
    </message>
    <message>
        <source>审计图片队列已达到 %1 GB 上限</source>
        <translation>The audit image queue has reached its %1 GB limit</translation>
    </message>
    <message>
        <source>第 %1 页资产读取失败：%2</source>
        <translation>Cannot read the image of page %1: %2</translation>
    </message>
    <message>
        <source>第 %1 页图像或 DPI 无效</source>
        <translation>Page %1 has no valid image or DPI</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_spool_cleaner</name>
    <message>
        <source>拒绝清理无效的审计事件目录</source>
        <translation>Refused to clean up an invalid audit event folder</translation>
    </message>
    <message>
        <source>审计证据文件删除失败，将稍后重试</source>
        <translation>Audit evidence files could not be deleted; will retry later</translation>
    </message>
    <message>
        <source>审计事件目录仍有残留文件，将稍后重试</source>
        <translation>The audit event folder still holds files; will retry later</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_uploader</name>
    <message>
        <source>审计上传失败</source>
        <translation>Audit upload failed</translation>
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
    <message>
        <source>第 %1 页审计暂存图片不存在或无法读取</source>
        <translation>The staged audit image of page %1 is missing or unreadable</translation>
    </message>
    <message>
        <source>后台地址未使用 HTTPS，且管理员未允许以 HTTP 连接该地址，未发送请求</source>
        <translation>The server address does not use HTTPS and no administrator allowed HTTP for it; nothing was sent</translation>
    </message>
    <message>
        <source>后台应答不是有效的 JSON，未被视为成功</source>
        <translation>The server did not answer with valid JSON; not counted as success</translation>
    </message>
    <message>
        <source>后台应答超过 1 MB，已中止接收</source>
        <translation>The server&apos;s reply exceeded 1 MB; receiving was stopped</translation>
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
    <message>
        <source>审计图片队列容量不足，未提交后台编码任务</source>
        <translation>The audit image queue is full; the encoding task was not submitted</translation>
    </message>
    <message>
        <source>只有在当前绑定的后台无法连接时，才能在本机解除绑定</source>
        <translation>The binding can only be removed on this computer when the bound server cannot be reached</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_settings</name>
    <message>
        <source>设备绑定信息不完整</source>
        <translation>The device binding information is incomplete</translation>
    </message>
    <message>
        <source>无法持久保存设备绑定信息</source>
        <translation>Cannot keep the device binding information</translation>
    </message>
    <message>
        <source>无法删除本机保存的设备绑定信息</source>
        <translation>Cannot delete the device binding saved on this computer</translation>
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
    <name>Quillo::doc-domain/output/output_document_snapshot</name>
    <message>
        <source>输出页面版本与 PageId 数量不一致</source>
        <translation>The output page versions do not match the number of PageIds</translation>
    </message>
    <message>
        <source>输出页面请求包含空或重复 PageId</source>
        <translation>The output page request includes an empty or repeated PageId</translation>
    </message>
    <message>
        <source>输出目标页面已不存在</source>
        <translation>An output page no longer exists</translation>
    </message>
    <message>
        <source>输出目标页面像素版本已更新</source>
        <translation>The pixel version of an output page has changed</translation>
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
    <message>
        <source>计算图像资产哈希失败</source>
        <translation>Could not compute the image asset hash</translation>
    </message>
    <message>
        <source>原文档已经改变或无法读取，不能重新生成页面：%1</source>
        <translation>The document has changed or cannot be read; the page cannot be made again: %1</translation>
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
    <message>
        <source>无法打开要复制页面的源 PDF：%1</source>
        <translation>Cannot open the source PDF to copy pages from: %1</translation>
    </message>
    <message>
        <source>无法从源 PDF 复制未修改的页面：%1</source>
        <translation>Cannot copy the unchanged pages from the source PDF: %1</translation>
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
    <message>
        <source>无法复制源 TIFF 的第 %1 帧</source>
        <translation>Cannot copy frame %1 of the source TIFF</translation>
    </message>
    <message>
        <source>无法读取要复制帧的源 TIFF：%1</source>
        <translation>Cannot read the source TIFF to copy frames from: %1</translation>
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
    <name>Quillo::doc-imaging/book/book_preview_analyzer</name>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>The page segmentation model is unavailable</translation>
    </message>
    <message>
        <source>同时识别到过多页面，无法确定当前书页</source>
        <translation>Too many pages were found at once; the current book page cannot be told apart</translation>
    </message>
    <message>
        <source>未识别到当前书页</source>
        <translation>The current book page was not found</translation>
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
    <name>Quillo::doc-imaging/book/page_geometry_calibration</name>
    <message>
        <source>无法读取页面几何校准文件: %1</source>
        <translation>Cannot read the page geometry calibration file: %1</translation>
    </message>
    <message>
        <source>页面几何校准文件无效: %1</source>
        <translation>Invalid page geometry calibration file: %1</translation>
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
    <name>Quillo::doc-imaging/processor/image_processor_backend</name>
    <message>
        <source>处理失败，请调整设置后重试</source>
        <translation>Processing failed. Please change the settings and try again.</translation>
    </message>
    <message>
        <source>处理第 %1/%2 张</source>
        <translation>Processing image %1 of %2</translation>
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
    <message>
        <source>检测到曲面单页，将使用四边界与文字行自动展平</source>
        <translation>A curved page was found; it will be flattened automatically along its four edges and text lines</translation>
    </message>
    <message>
        <source>检测到平整单页，将执行四点透视矫正</source>
        <translation>A flat page was found; its perspective will be corrected from four corners</translation>
    </message>
    <message>
        <source>未能安全处理当前页面，已保留完整原图</source>
        <translation>The current page could not be processed safely; the whole original image was kept</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/tool_engine_routing</name>
    <message>
        <source>该工具由识别或文档控制器执行，不进入图像引擎</source>
        <translation>This tool is run by the recognition or document controller, not by the image engine</translation>
    </message>
    <message>
        <source>强类型工具没有匹配的图像引擎路由</source>
        <translation>No image engine route matches this typed tool</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/tool_validation</name>
    <message>
        <source>旋转模式未注册</source>
        <translation>Unknown rotation mode</translation>
    </message>
    <message>
        <source>快捷旋转至少需要一个命令</source>
        <translation>Quick rotation needs at least one command</translation>
    </message>
    <message>
        <source>快捷旋转命令未注册</source>
        <translation>Unknown quick rotation command</translation>
    </message>
    <message>
        <source>自定义旋转角度必须位于 -180 到 180 度</source>
        <translation>The custom rotation angle must be between -180 and 180 degrees</translation>
    </message>
    <message>
        <source>目标图像尺寸无效</source>
        <translation>Invalid target image size</translation>
    </message>
    <message>
        <source>缩放模式未注册</source>
        <translation>Unknown scaling mode</translation>
    </message>
    <message>
        <source>缩放质量必须位于 1 到 100</source>
        <translation>The scaling quality must be between 1 and 100</translation>
    </message>
    <message>
        <source>公文标题类型未注册</source>
        <translation>Unknown official document heading type</translation>
    </message>
    <message>
        <source>公文标题目标颜色无效</source>
        <translation>Invalid target colour for the official document heading</translation>
    </message>
    <message>
        <source>色彩调节值必须位于 -100 到 100</source>
        <translation>Colour adjustment values must be between -100 and 100</translation>
    </message>
    <message>
        <source>文字粗细必须位于 -100 到 100</source>
        <translation>Text weight must be between -100 and 100</translation>
    </message>
    <message>
        <source>色彩模式超出已注册范围</source>
        <translation>The colour mode is outside the known range</translation>
    </message>
    <message>
        <source>文档增强参数超出有效范围</source>
        <translation>Document enhancement settings are out of range</translation>
    </message>
    <message>
        <source>文字水印参数无效</source>
        <translation>Invalid text watermark settings</translation>
    </message>
    <message>
        <source>空白页删除强度必须位于 -50 到 50</source>
        <translation>The blank page removal strength must be between -50 and 50</translation>
    </message>
    <message>
        <source>孔洞填充半径范围无效</source>
        <translation>Invalid radius range for hole filling</translation>
    </message>
    <message>
        <source>孔洞检测区域或孔径范围无效</source>
        <translation>Invalid hole search area or diameter range</translation>
    </message>
    <message>
        <source>去水印强度必须位于 0 到 100</source>
        <translation>The watermark removal strength must be between 0 and 100</translation>
    </message>
    <message>
        <source>去黑边灵敏度无效</source>
        <translation>Invalid dark border sensitivity</translation>
    </message>
    <message>
        <source>自动纠偏参数无效</source>
        <translation>Invalid automatic deskew settings</translation>
    </message>
    <message>
        <source>圆角半径无效</source>
        <translation>Invalid corner radius</translation>
    </message>
    <message>
        <source>工具参数类型与注册声明不一致</source>
        <translation>The tool setting types do not match the tool&apos;s registration</translation>
    </message>
    <message>
        <source>工具未注册</source>
        <translation>Unknown tool</translation>
    </message>
    <message>
        <source>工具调用必须指定唯一且已注册的执行范围</source>
        <translation>A tool call must name exactly one known scope</translation>
    </message>
    <message>
        <source>工具不支持当前单页或批量范围</source>
        <translation>The tool does not support this single-page or batch scope</translation>
    </message>
    <message>
        <source>工具不支持预览</source>
        <translation>The tool does not support preview</translation>
    </message>
    <message>
        <source>预览缩放比例无效</source>
        <translation>Invalid preview scale</translation>
    </message>
    <message>
        <source>选区必须是页面内有效的归一化矩形</source>
        <translation>The selection must be a valid normalised rectangle inside the page</translation>
    </message>
    <message>
        <source>该工具不接受选区</source>
        <translation>This tool does not take a selection</translation>
    </message>
    <message>
        <source>该工具必须提供选区</source>
        <translation>This tool needs a selection</translation>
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
    <name>Quillo::doc-integration/camera/backends/qt_camera_backend</name>
    <message>
        <source>当前设备不支持%1设置。</source>
        <translation>This device does not support setting the %1.</translation>
    </message>
    <message>
        <source>当前没有已打开的摄像头设备。</source>
        <translation>No camera is open.</translation>
    </message>
    <message>
        <source>当前设备或系统驱动未开放通用摄像头参数。</source>
        <translation>This device or its driver offers no common camera settings.</translation>
    </message>
    <message>
        <source>曝光补偿</source>
        <translation>exposure compensation</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>white balance</translation>
    </message>
    <message>
        <source>对焦</source>
        <translation>focus</translation>
    </message>
    <message>
        <source>变焦</source>
        <translation>zoom</translation>
    </message>
    <message>
        <source>高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。</source>
        <translation>The document camera is open but sends no picture. Reconnect the device or click Refresh, then try again.</translation>
    </message>
    <message>
        <source>请先选择高拍仪设备。</source>
        <translation>Select a document camera first.</translation>
    </message>
    <message>
        <source>没有相机权限，请在系统设置中允许本软件使用相机。</source>
        <translation>No permission to use the camera. Allow this program to use the camera in the system settings.</translation>
    </message>
    <message>
        <source>没有找到高拍仪，请检查设备连接后重试。</source>
        <translation>No document camera found. Check the device connection and try again.</translation>
    </message>
    <message>
        <source>高拍仪预览异常，请重新连接设备后重试。</source>
        <translation>The document camera preview failed. Reconnect the device and try again.</translation>
    </message>
    <message>
        <source>高分辨率静态帧转换失败</source>
        <translation>Could not convert the high-resolution still frame</translation>
    </message>
    <message>
        <source>高分辨率静态帧尺寸校验失败</source>
        <translation>The high-resolution still frame has the wrong size</translation>
    </message>
    <message>
        <source>按当前预览分辨率拍照时未收到有效静态帧</source>
        <translation>No valid still frame arrived at the current preview resolution</translation>
    </message>
    <message>
        <source>高拍仪返回的静态图像为空</source>
        <translation>The document camera returned an empty still image</translation>
    </message>
    <message>
        <source>高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4</source>
        <translation>The photo size differs from the preview: preview %1×%2, photo %3×%4</translation>
    </message>
    <message>
        <source>当前设备无法单独拍照</source>
        <translation>This device cannot take a separate photo</translation>
    </message>
    <message>
        <source>高拍仪自动曝光初始化失败，请重新打开设备后再拍照。</source>
        <translation>The document camera&apos;s automatic exposure failed to start. Open the device again before taking a photo.</translation>
    </message>
    <message>
        <source>静态拍照等待超时</source>
        <translation>Timed out waiting for the still capture</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/camera_capture_service</name>
    <message>
        <source>没有相机权限，请在系统设置中允许本软件使用相机。</source>
        <translation>No permission to use the camera. Allow this program to use the camera in the system settings.</translation>
    </message>
    <message>
        <source>上一张静态照片仍在采集中，请稍候</source>
        <translation>The previous photo is still being taken, please wait</translation>
    </message>
    <message>
        <source>当前没有可用于拍照的预览画面</source>
        <translation>There is no preview picture to take a photo from</translation>
    </message>
    <message>
        <source>当前设备无法单独拍照</source>
        <translation>This device cannot take a separate photo</translation>
    </message>
    <message>
        <source>静态拍照等待超时</source>
        <translation>Timed out waiting for the photo</translation>
    </message>
    <message>
        <source>高拍仪返回的静态图像为空</source>
        <translation>The document camera returned an empty still image</translation>
    </message>
    <message>
        <source>高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4。请重新连接设备后重试。</source>
        <translation>The photo size differs from the preview: preview %1×%2, photo %3×%4. Reconnect the device and try again.</translation>
    </message>
    <message>
        <source>静态拍照失败，且没有可用的预览画面</source>
        <translation>Taking the photo failed and there is no preview picture to use</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/camera_device_role_manager</name>
    <message>
        <source>无法创建设备角色配置目录</source>
        <translation>Cannot create the folder of the camera role settings</translation>
    </message>
    <message>
        <source>无法保存设备角色配置</source>
        <translation>Cannot save the camera role settings</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/uvccamerawrapper</name>
    <message>
        <source>请先选择高拍仪设备。</source>
        <translation>Select a document camera first.</translation>
    </message>
    <message>
        <source>无法打开所选设备，请刷新设备列表后重试。</source>
        <translation>Cannot open the selected device. Refresh the device list and try again.</translation>
    </message>
    <message>
        <source>当前没有已打开的摄像头设备。</source>
        <translation>No camera is open.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/sanewrapper</name>
    <message>
        <source>扫描仪卡纸，请清理后重试。</source>
        <translation>The scanner has a paper jam. Please clear it and try again.</translation>
    </message>
    <message>
        <source>扫描仪盖板未关好，请关闭盖板后重试。</source>
        <translation>The scanner cover is open. Please close it and try again.</translation>
    </message>
    <message>
        <source>扫描仪正在被占用，请关闭其他扫描程序后重试。</source>
        <translation>The scanner is in use. Please close other scanning programs and try again.</translation>
    </message>
    <message>
        <source>没有访问扫描仪的权限，请检查系统权限设置。</source>
        <translation>No permission to access the scanner. Please check the system&apos;s permission settings.</translation>
    </message>
    <message>
        <source>扫描仪送纸器为空，请放入纸张后重试。</source>
        <translation>The scanner&apos;s feeder is empty. Please load paper and try again.</translation>
    </message>
    <message>
        <source>扫描仪通信失败：%1</source>
        <translation>Communication with the scanner failed: %1</translation>
    </message>
    <message>
        <source>扫描仪查找失败，请检查设备连接后刷新列表。</source>
        <translation>Finding scanners failed. Please check the connection and refresh the list.</translation>
    </message>
    <message>
        <source>扫描功能暂不可用，请重启软件后重试。</source>
        <translation>Scanning is unavailable right now. Please restart the program and try again.</translation>
    </message>
    <message>
        <source>无法打开扫描仪设备，请检查连接、权限或驱动。</source>
        <translation>Could not open the scanner. Please check the connection, permissions or driver.</translation>
    </message>
    <message>
        <source>当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。</source>
        <translation>This scanner does not support the selected brightness. Please set brightness back to 0 and try again.</translation>
    </message>
    <message>
        <source>扫描仪返回了不支持的图像格式。</source>
        <translation>The scanner returned an unsupported image format.</translation>
    </message>
    <message>
        <source>当前扫描仪没有所选的扫描来源，请选择设备实际支持的来源。</source>
        <translation>This scanner does not have the selected source. Choose a source the device supports.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/twainwrapper</name>
    <message>
        <source>扫描仪访问被拒绝或正在被占用，请关闭其他扫描程序后重试。</source>
        <translation>Access to the scanner was denied or it is in use. Please close other scanning programs and try again.</translation>
    </message>
    <message>
        <source>扫描仪发生卡纸，请清理卡纸后重新开始扫描。</source>
        <translation>The scanner jammed. Please clear the jam and start scanning again.</translation>
    </message>
    <message>
        <source>扫描仪检测到多张纸同时进纸，请整理纸张后重新开始扫描。</source>
        <translation>The scanner detected a multi-feed. Please straighten the paper and start scanning again.</translation>
    </message>
    <message>
        <source>扫描仪未就绪，请检查电源和连接后重试。</source>
        <translation>The scanner is not ready. Please check its power and connection and try again.</translation>
    </message>
    <message>
        <source>扫描仪盖板未关好，请关闭盖板后重试。</source>
        <translation>The scanner cover is open. Please close it and try again.</translation>
    </message>
    <message>
        <source>进纸器中没有纸张，请放入纸张后重新开始扫描。</source>
        <translation>There is no paper in the feeder. Please load paper and start scanning again.</translation>
    </message>
    <message>
        <source>扫描仪没有正确返回当前页面，请检查卡纸、连接或驱动状态。</source>
        <translation>The scanner did not return the current page correctly. Please check for jams, the connection or the driver.</translation>
    </message>
    <message>
        <source>扫描仪返回的内存图像格式不受支持。</source>
        <translation>The scanner&apos;s in-memory image format is not supported.</translation>
    </message>
    <message>
        <source>扫描仪返回了未协商的位深或颜色格式。</source>
        <translation>The scanner returned a bit depth or colour format that was not negotiated.</translation>
    </message>
    <message>
        <source>无法分配扫描仪内存传输缓冲区。</source>
        <translation>Could not allocate the scanner&apos;s memory transfer buffer.</translation>
    </message>
    <message>
        <source>扫描仪返回的图像条带不连续或长度无效。</source>
        <translation>The image strips returned by the scanner are not contiguous or have an invalid length.</translation>
    </message>
    <message>
        <source>扫描仪返回的图像条带数量异常。</source>
        <translation>The scanner returned an abnormal number of image strips.</translation>
    </message>
    <message>
        <source>扫描仪内存传输资源不足，后续扫描将改用兼容模式。</source>
        <translation>Not enough resources for the scanner&apos;s memory transfer; later scans will use compatibility mode.</translation>
    </message>
    <message>
        <source>无法访问扫描仪返回的图像内存。</source>
        <translation>Could not access the image memory returned by the scanner.</translation>
    </message>
    <message>
        <source>扫描仪无法结束当前页面传输，请检查设备状态后重试。</source>
        <translation>The scanner could not finish transferring the current page. Please check the device and try again.</translation>
    </message>
    <message>
        <source>扫描仪未接受当前扫描参数，请调整来源、分辨率或色彩后重试。</source>
        <translation>The scanner did not accept the scan settings. Change the source, resolution or colour and try again.</translation>
    </message>
    <message>
        <source>扫描启动失败，请检查设备连接和占用情况后重试。</source>
        <translation>The scan could not start. Check the connection and whether another program is using the scanner, then try again.</translation>
    </message>
    <message>
        <source>此扫描仪驱动不支持无窗口扫描，请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>This scanner driver cannot scan without its own window. Update the driver or choose another scanner.</translation>
    </message>
    <message>
        <source>此扫描仪驱动无法关闭提示窗口，请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>This scanner driver cannot turn off its progress windows. Update the driver or choose another scanner.</translation>
    </message>
    <message>
        <source>缺少 64 位 TWAIN 组件，请重新安装完整版本。</source>
        <translation>The 64-bit TWAIN component is missing. Please reinstall the full version.</translation>
    </message>
    <message>
        <source>随软件提供的 64 位 TWAIN 组件无法加载，请重新安装软件。</source>
        <translation>The 64-bit TWAIN component shipped with the program cannot be loaded. Please reinstall the program.</translation>
    </message>
    <message>
        <source>64 位 TWAIN 组件无效或已损坏，请重新安装软件。</source>
        <translation>The 64-bit TWAIN component is invalid or damaged. Please reinstall the program.</translation>
    </message>
    <message>
        <source>无法启动扫描功能，请重启软件后重试。</source>
        <translation>Scanning cannot start. Restart the program and try again.</translation>
    </message>
    <message>
        <source>TWAIN 2.x 驱动管理器未提供完整内存接口，为避免驱动崩溃已停止扫描。</source>
        <translation>The TWAIN 2.x driver manager does not offer its full memory interface; scanning was stopped so the driver cannot crash.</translation>
    </message>
    <message>
        <source>无法打开扫描仪，请检查设备是否被占用。</source>
        <translation>The scanner cannot be opened. Check whether another program is using it.</translation>
    </message>
    <message>
        <source>未找到所选扫描仪，请检查设备连接后刷新列表。</source>
        <translation>The selected scanner was not found. Check the connection and refresh the list.</translation>
    </message>
    <message>
        <source>扫描仪驱动未接受无窗口扫描，已停止本次扫描。请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>The scanner driver did not accept scanning without its window; this scan was stopped. Update the driver or choose another scanner.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/wiawrapper</name>
    <message>
        <source>无法打开扫描仪，请检查设备是否被占用以及系统权限。</source>
        <translation>Could not open the scanner. Please check whether it is in use and the system permissions.</translation>
    </message>
    <message>
        <source>扫描仪尚未就绪，请重新选择设备。</source>
        <translation>The scanner is not ready. Please select the device again.</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未提供或未接受所选的正反面模式，请更新驱动或改用受支持的扫描来源。</source>
        <translation>The Windows scanner driver does not offer or did not accept the selected front/back mode. Please update the driver or use a supported source.</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动不支持所选扫描来源，请选择设备实际支持的来源。</source>
        <translation>The Windows scanner driver does not support the selected source. Please choose a source the device supports.</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动没有可传输的扫描项。</source>
        <translation>The Windows scanner driver has no item to transfer.</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未接受背面或双面设置，已停止扫描以避免错误采集正面。</source>
        <translation>The Windows scanner driver did not accept the back-side or duplex setting; scanning stopped so that front sides are not captured by mistake.</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未接受所选扫描来源，已停止扫描。</source>
        <translation>The Windows scanner driver did not accept the selected source; scanning stopped.</translation>
    </message>
    <message>
        <source>当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。</source>
        <translation>This scanner does not support the selected brightness. Please set brightness back to 0 and try again.</translation>
    </message>
    <message>
        <source>无法创建临时目录</source>
        <translation>Cannot create a temporary folder</translation>
    </message>
    <message>
        <source>当前扫描仪无法传输图像，请更新驱动或更换扫描方式。</source>
        <translation>This scanner cannot transfer images. Please update the driver or use another scanning method.</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>Scan canceled</translation>
    </message>
    <message>
        <source>扫描仪卡纸，请清理后重试。</source>
        <translation>The scanner has a paper jam. Please clear it and try again.</translation>
    </message>
    <message>
        <source>扫描仪送纸器为空，请放入纸张后重试。</source>
        <translation>The scanner&apos;s feeder is empty. Please load paper and try again.</translation>
    </message>
    <message>
        <source>扫描启动失败，请检查设备连接和占用情况后重试。</source>
        <translation>The scan failed to start. Please check the connection and whether the device is in use, then try again.</translation>
    </message>
    <message>
        <source>扫描完成，但没有获取到图像，请重试。</source>
        <translation>The scan finished but no image was received. Please try again.</translation>
    </message>
    <message>
        <source>无法查找扫描仪，请检查设备连接和系统权限。</source>
        <translation>Scanners cannot be looked for. Check the connections and the system permissions.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/scanner_service</name>
    <message>
        <source>本次扫描已停止，已扫描页面会继续处理。处理完成后，请继续扫描剩余纸张。</source>
        <translation>This scan has stopped; the pages already scanned are still being processed. When they are done, scan the remaining sheets.</translation>
    </message>
    <message>
        <source>无法创建扫描入口暂存目录</source>
        <translation>Could not create the scanner spool folder</translation>
    </message>
    <message>
        <source>扫描入口暂存目录不属于当前用户，已拒绝使用</source>
        <translation>The scanner spool folder does not belong to the current user and was refused</translation>
    </message>
    <message>
        <source>无法读取扫描仪入口文件：%1</source>
        <translation>Could not read the scanned page file: %1</translation>
    </message>
    <message>
        <source>扫描页复制到入口暂存区失败，可能是磁盘空间不足</source>
        <translation>Copying the scanned page into the spool failed; the disk may be full</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/scanner_service_backend</name>
    <message>
        <source>当前设备暂不支持扫描，请更换设备或联系技术人员。</source>
        <translation>This device cannot scan yet. Please use another device or contact support.</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>Scan canceled</translation>
    </message>
    <message>
        <source>设备已发现，可以开始扫描。</source>
        <translation>Device found; ready to scan.</translation>
    </message>
    <message>
        <source>没有扫描到页面，请确认已放好纸张后重试。</source>
        <translation>No pages were scanned. Please make sure the paper is loaded and try again.</translation>
    </message>
    <message>
        <source>没有扫描到页面</source>
        <translation>No pages were scanned</translation>
    </message>
    <message>
        <source>无法启动 TWAIN 扫描任务，请重试。</source>
        <translation>Could not start the TWAIN scan. Please try again.</translation>
    </message>
    <message>
        <source>无法打开扫描仪设备，请检查连接、权限或驱动。</source>
        <translation>Could not open the scanner. Please check the connection, permissions or driver.</translation>
    </message>
    <message>
        <source>扫描仪报告送纸器无纸，请核对页面；如仍有纸，请检查进纸状态后继续扫描</source>
        <translation>The scanner reports an empty feeder. Please check the pages; if paper remains, check the feed and continue scanning</translation>
    </message>
    <message>
        <source>当前扫描方式暂不支持取消。</source>
        <translation>This scanning method cannot be canceled.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/model/model_registry</name>
    <message>
        <source>文档方向分类</source>
        <translation>Document orientation classification</translation>
    </message>
    <message>
        <source>文档去畸变/展平</source>
        <translation>Document unwarping/flattening</translation>
    </message>
    <message>
        <source>文本行方向</source>
        <translation>Text line orientation</translation>
    </message>
    <message>
        <source>版面分析 (PP-DocLayoutV3)</source>
        <translation>Layout analysis (PP-DocLayoutV3)</translation>
    </message>
    <message>
        <source>表格结构恢复</source>
        <translation>Table structure recovery</translation>
    </message>
    <message>
        <source>印章/特殊区域</source>
        <translation>Seals/special regions</translation>
    </message>
    <message>
        <source>公式识别</source>
        <translation>Formula recognition</translation>
    </message>
    <message>
        <source>模型目录不存在：%1</source>
        <translation>Model folder does not exist: %1</translation>
    </message>
    <message>
        <source>ONNX 模型就绪：%1 (%2)</source>
        <translation>ONNX model ready: %1 (%2)</translation>
    </message>
    <message>
        <source>缺少模型文件：%1（或 inference.json）</source>
        <translation>Model file missing: %1 (or inference.json)</translation>
    </message>
    <message>
        <source>缺少模型文件：%1</source>
        <translation>Model file missing: %1</translation>
    </message>
    <message>
        <source>模型就绪：%1</source>
        <translation>Model ready: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/ppstructure</name>
    <message>
        <source>分析开始</source>
        <translation>Analysis started</translation>
    </message>
    <message>
        <source>分析完成</source>
        <translation>Analysis finished</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage</name>
    <message>
        <source>文档方向分类</source>
        <translation>Document orientation classification</translation>
    </message>
    <message>
        <source>doc_orientation 未初始化，跳过</source>
        <translation>doc_orientation not initialized, skipped</translation>
    </message>
    <message>
        <source>输入图像为空，跳过</source>
        <translation>The input image is empty, skipped</translation>
    </message>
    <message>
        <source>doc_orientation 模型加载失败：%1</source>
        <translation>doc_orientation model failed to load: %1</translation>
    </message>
    <message>
        <source>图像预处理失败</source>
        <translation>Image preprocessing failed</translation>
    </message>
    <message>
        <source>推理引擎返回空结果</source>
        <translation>The inference engine returned no result</translation>
    </message>
    <message>
        <source>分类结果无效</source>
        <translation>Invalid classification result</translation>
    </message>
    <message>
        <source>页面已正向 (置信度 %1)</source>
        <translation>The page is upright (confidence %1)</translation>
    </message>
    <message>
        <source>已旋转 %1° (置信度 %2)</source>
        <translation>Rotated by %1° (confidence %2)</translation>
    </message>
    <message>
        <source>预测角度 %1° 但置信度 %2 低于阈值，保留原图</source>
        <translation>Predicted %1° but confidence %2 is below the threshold; the original is kept</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage</name>
    <message>
        <source>文档去畸变/展平</source>
        <translation>Document unwarping/flattening</translation>
    </message>
    <message>
        <source>doc_unwarping stage 骨架已就绪，模型推理待接入</source>
        <translation>doc_unwarping stage skeleton ready; model inference not connected yet</translation>
    </message>
    <message>
        <source>doc_unwarping 未初始化，跳过</source>
        <translation>doc_unwarping not initialized, skipped</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/layout/layout_stage</name>
    <message>
        <source>版面分析 (PP-DocLayoutV3)</source>
        <translation>Layout analysis (PP-DocLayoutV3)</translation>
    </message>
    <message>
        <source>layout 未初始化或输入无效，跳过</source>
        <translation>layout not initialized or invalid input, skipped</translation>
    </message>
    <message>
        <source>layout 模型加载失败：%1</source>
        <translation>layout model failed to load: %1</translation>
    </message>
    <message>
        <source>输入图像尺寸无效</source>
        <translation>The input image size is invalid</translation>
    </message>
    <message>
        <source>layout 推理返回空</source>
        <translation>layout inference returned nothing</translation>
    </message>
    <message>
        <source>layout 输出格式错误</source>
        <translation>layout output has a wrong format</translation>
    </message>
    <message>
        <source>检出 %1 个区域</source>
        <translation>Detected %1 regions</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage</name>
    <message>
        <source>ocr 未初始化，跳过</source>
        <translation>ocr not initialized, skipped</translation>
    </message>
    <message>
        <source>OCR provider 未设置，跳过</source>
        <translation>No OCR provider set, skipped</translation>
    </message>
    <message>
        <source>OCR provider 初始化失败</source>
        <translation>OCR provider failed to initialize</translation>
    </message>
    <message>
        <source>输入图像为空，跳过</source>
        <translation>The input image is empty, skipped</translation>
    </message>
    <message>
        <source>OCR 识别 %1 个文本行</source>
        <translation>OCR recognized %1 text lines</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/table/table_stage</name>
    <message>
        <source>表格结构恢复</source>
        <translation>Table structure recovery</translation>
    </message>
    <message>
        <source>table 未初始化或输入无效，跳过</source>
        <translation>table not initialized or invalid input, skipped</translation>
    </message>
    <message>
        <source>table 模型加载失败：%1</source>
        <translation>table model failed to load: %1</translation>
    </message>
    <message>
        <source>表格识别 %1 个表格</source>
        <translation>Recognized %1 tables</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage</name>
    <message>
        <source>文本行方向</source>
        <translation>Text line orientation</translation>
    </message>
    <message>
        <source>textline_orientation stage 骨架已就绪，模型推理待接入</source>
        <translation>textline_orientation stage skeleton ready; model inference not connected yet</translation>
    </message>
    <message>
        <source>textline_orientation 未初始化，跳过</source>
        <translation>textline_orientation not initialized, skipped</translation>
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
    <name>Quillo::doc-structure/export/dualpdfexporter</name>
    <message>
        <source>无页面可导出</source>
        <translation>No pages to export</translation>
    </message>
    <message>
        <source>创建 PDF 文档失败</source>
        <translation>Could not create the PDF document</translation>
    </message>
    <message>
        <source>加载字体失败</source>
        <translation>Could not load the font</translation>
    </message>
    <message>
        <source>没有可写出的页面</source>
        <translation>No pages to write</translation>
    </message>
    <message>
        <source>PDF 保存失败</source>
        <translation>Could not save the PDF</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message>
        <source>无法从源 PDF 复制页面：%1</source>
        <translation>Cannot copy the page from the source PDF: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend</name>
    <message>
        <source>另存为失败</source>
        <translation>Save as failed</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>另存为完成</source>
        <translation>Save as finished</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>Export finished</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>Unknown export format: %1</translation>
    </message>
    <message>
        <source>没有可导出的页面</source>
        <translation>No pages to export</translation>
    </message>
    <message>
        <source>当前导出方式暂不可用</source>
        <translation>This export method is not available right now</translation>
    </message>
    <message>
        <source>JPG 图片</source>
        <translation>JPG image</translation>
    </message>
    <message>
        <source>PNG 图片</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <source>BMP 图片</source>
        <translation>BMP image</translation>
    </message>
    <message>
        <source>TIFF 图片</source>
        <translation>TIFF image</translation>
    </message>
    <message>
        <source>该导出计划未绑定格式执行器：%1</source>
        <translation>No format writer is bound to this export plan: %1</translation>
    </message>
    <message>
        <source>正在另存为 PDF</source>
        <translation>Saving as PDF</translation>
    </message>
    <message>
        <source>正在导出 PDF</source>
        <translation>Exporting PDF</translation>
    </message>
    <message>
        <source>正在另存为 OFD</source>
        <translation>Saving as OFD</translation>
    </message>
    <message>
        <source>正在导出 OFD</source>
        <translation>Exporting OFD</translation>
    </message>
    <message>
        <source>正在写出文件</source>
        <translation>Writing the file</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend_images</name>
    <message>
        <source>第 %1 页无法读取</source>
        <translation>Cannot read page %1</translation>
    </message>
    <message>
        <source>正在导出%1</source>
        <translation>Exporting %1</translation>
    </message>
    <message>
        <source>正在写出 %1 张</source>
        <translation>Writing %1 images</translation>
    </message>
    <message>
        <source>另存为已取消</source>
        <translation>Save as cancelled</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>已将 %1 页合并导出为%2：%3</source>
        <translation>Exported %1 pages as one %2: %3</translation>
    </message>
    <message>
        <source>已导出 %1：%2</source>
        <translation>Exported %1: %2</translation>
    </message>
    <message>
        <source>已导出 %1 张%2到：%3</source>
        <translation>Exported %1 pages (%2) to: %3</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>正在写出 %1 / %2</source>
        <translation>Writing %1 / %2</translation>
    </message>
    <message>
        <source>第 %1 页未能导出：%2</source>
        <translation>Page %1 could not be exported: %2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend_split</name>
    <message>
        <source>当前逐页导出方式暂不可用</source>
        <translation>Page-by-page export is not available right now</translation>
    </message>
    <message>
        <source>未识别的导出格式</source>
        <translation>Unknown export format</translation>
    </message>
    <message>
        <source>逐页导出需要至少 2 页文档</source>
        <translation>Page-by-page export needs a document of at least 2 pages</translation>
    </message>
    <message>
        <source>正在逐页导出 %1</source>
        <translation>Exporting %1 page by page</translation>
    </message>
    <message>
        <source>准备导出 %1 页</source>
        <translation>Preparing to export %1 pages</translation>
    </message>
    <message>
        <source>另存为已取消</source>
        <translation>Save as cancelled</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>已逐页导出 %1 个 %2 到：%3</source>
        <translation>Exported %1 pages one by one (%2) to: %3</translation>
    </message>
    <message>
        <source>逐页导出失败</source>
        <translation>Page-by-page export failed</translation>
    </message>
    <message>
        <source>逐页导出失败：%1</source>
        <translation>Page-by-page export failed: %1</translation>
    </message>
    <message>
        <source>正在处理 %1 / %2</source>
        <translation>Processing %1 / %2</translation>
    </message>
    <message>
        <source>第 %1 页导出失败</source>
        <translation>Exporting page %1 failed</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>Done %1 / %2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/planning/conversion_planner</name>
    <message>
        <source>校验当前文档</source>
        <translation>Checking the current document</translation>
    </message>
    <message>
        <source>等待有效文档</source>
        <translation>Waiting for a valid document</translation>
    </message>
    <message>
        <source>准备页面位图数据</source>
        <translation>Preparing page bitmaps</translation>
    </message>
    <message>
        <source>准备可检索文本层</source>
        <translation>Preparing the searchable text layer</translation>
    </message>
    <message>
        <source>正在准备页面和表格内容</source>
        <translation>Preparing pages and tables</translation>
    </message>
    <message>
        <source>写出%1</source>
        <translation>Writing %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/planning/export_request_builder</name>
    <message>
        <source>未选择保存位置</source>
        <translation>No save location chosen</translation>
    </message>
    <message>
        <source>导出计划无效</source>
        <translation>Invalid export plan</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/registry/export_format_registry</name>
    <message>
        <source>DOCX(版式)</source>
        <translation>DOCX (layout)</translation>
    </message>
    <message>
        <source>导出版式还原 Word 文档</source>
        <translation>Export a Word document that keeps the page layout</translation>
    </message>
    <message>
        <source>导出已识别的表格为 Excel 文档</source>
        <translation>Export the recognised tables as an Excel workbook</translation>
    </message>
    <message>
        <source>国标 OFD 版式文档</source>
        <translation>OFD fixed-layout document (national standard)</translation>
    </message>
    <message>
        <source>双层OFD(OCR)</source>
        <translation>Dual-layer OFD (OCR)</translation>
    </message>
    <message>
        <source>OFD 含 OCR 文本层，可搜索可复制</source>
        <translation>OFD with an OCR text layer, searchable and copyable</translation>
    </message>
    <message>
        <source>通用 PDF 文档</source>
        <translation>Standard PDF document</translation>
    </message>
    <message>
        <source>双层PDF(OCR)</source>
        <translation>Dual-layer PDF (OCR)</translation>
    </message>
    <message>
        <source>PDF 含 OCR 文本层，可搜索可复制</source>
        <translation>PDF with an OCR text layer, searchable and copyable</translation>
    </message>
    <message>
        <source>导出已识别的纯文本</source>
        <translation>Export the recognised plain text</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>PDF 文件</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>双层 PDF (含 OCR 文本层)</source>
        <translation>Dual-layer PDF (with OCR text layer)</translation>
    </message>
    <message>
        <source>双层 PDF (含 OCR 文本层) (*.pdf)</source>
        <translation>Dual-layer PDF (with OCR text layer) (*.pdf)</translation>
    </message>
    <message>
        <source>OFD 文件</source>
        <translation>OFD document</translation>
    </message>
    <message>
        <source>OFD 文件 (*.ofd)</source>
        <translation>OFD document (*.ofd)</translation>
    </message>
    <message>
        <source>双层 OFD (含 OCR 文本层)</source>
        <translation>Dual-layer OFD (with OCR text layer)</translation>
    </message>
    <message>
        <source>双层 OFD (含 OCR 文本层) (*.ofd)</source>
        <translation>Dual-layer OFD (with OCR text layer) (*.ofd)</translation>
    </message>
    <message>
        <source>Word 文档（版式）</source>
        <translation>Word document (layout)</translation>
    </message>
    <message>
        <source>Word 文档（版式） (*.docx)</source>
        <translation>Word document (layout) (*.docx)</translation>
    </message>
    <message>
        <source>Excel 文档 (OCR)</source>
        <translation>Excel workbook (OCR)</translation>
    </message>
    <message>
        <source>Excel 文档 (OCR) (*.xlsx)</source>
        <translation>Excel workbook (OCR) (*.xlsx)</translation>
    </message>
    <message>
        <source>纯文本 (OCR)</source>
        <translation>Plain text (OCR)</translation>
    </message>
    <message>
        <source>纯文本 (OCR) (*.txt)</source>
        <translation>Plain text (OCR) (*.txt)</translation>
    </message>
    <message>
        <source>JPG 图片</source>
        <translation>JPG image</translation>
    </message>
    <message>
        <source>JPG 图片 (*.jpg *.jpeg)</source>
        <translation>JPG image (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>PNG 图片</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>BMP 图片</source>
        <translation>BMP image</translation>
    </message>
    <message>
        <source>BMP 图片 (*.bmp)</source>
        <translation>BMP image (*.bmp)</translation>
    </message>
    <message>
        <source>TIFF 图片</source>
        <translation>TIFF image</translation>
    </message>
    <message>
        <source>TIFF 图片 (*.tif *.tiff)</source>
        <translation>TIFF image (*.tif *.tiff)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/runtime/structured_runtime</name>
    <message>
        <source>文字识别所需文件不完整，请重新安装软件</source>
        <translation>Files needed for text recognition are missing. Please reinstall the program.</translation>
    </message>
    <message>
        <source>识别功能暂不可用</source>
        <translation>Recognition is not available</translation>
    </message>
    <message>
        <source>页面分析暂不可用</source>
        <translation>Page analysis is not available</translation>
    </message>
    <message>
        <source>页面分析尚未就绪</source>
        <translation>Page analysis is not ready yet</translation>
    </message>
    <message>
        <source>页面分析启动失败</source>
        <translation>Page analysis could not be started</translation>
    </message>
    <message>
        <source>文字识别启动失败，请重启软件后重试。</source>
        <translation>Text recognition could not be started. Restart the program and try again.</translation>
    </message>
    <message>
        <source>图像为空</source>
        <translation>The image is empty</translation>
    </message>
    <message>
        <source>未识别到可导出的页面内容</source>
        <translation>No page content that can be exported was recognised</translation>
    </message>
    <message>
        <source>无文档可解析</source>
        <translation>There is no document to analyse</translation>
    </message>
    <message>
        <source>没有可导出的页面内容</source>
        <translation>There is no page content to export</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/runtime/structured_service_backend</name>
    <message>
        <source>页面内容识别</source>
        <translation>Page content recognition</translation>
    </message>
    <message>
        <source>页面内容识别尚未就绪</source>
        <translation>Page content recognition is not ready yet</translation>
    </message>
    <message>
        <source>无法加载图片</source>
        <translation>Could not load the image</translation>
    </message>
    <message>
        <source>无文档可解析</source>
        <translation>There is no document to analyse</translation>
    </message>
    <message>
        <source>文档已释放</source>
        <translation>The document has been closed</translation>
    </message>
    <message>
        <source>当前操作暂不可用</source>
        <translation>This operation is not available</translation>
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
    <name>Quillo::doc-ui/dialogs/bookcapturesettingsdialog</name>
    <message>
        <source>书籍采集设置</source>
        <translation>Book capture settings</translation>
    </message>
    <message>
        <source>曲面书籍会自动识别当前单页或展开双页；输出页面设置仅作用于展开双页，单页始终输出当前页。</source>
        <translation>Curved book mode recognises a single page or an open spread; the output pages setting applies to spreads only, a single page is always output.</translation>
    </message>
    <message>
        <source>实时识别并显示书页边界</source>
        <translation>Recognise and show page boundaries live</translation>
    </message>
    <message>
        <source>自动展平弯曲书页</source>
        <translation>Flatten curved pages automatically</translation>
    </message>
    <message>
        <source>保留左右两页</source>
        <translation>Both pages</translation>
    </message>
    <message>
        <source>仅保留左页</source>
        <translation>Left page only</translation>
    </message>
    <message>
        <source>仅保留右页</source>
        <translation>Right page only</translation>
    </message>
    <message>
        <source>左右页合并为一张</source>
        <translation>Both pages merged into one image</translation>
    </message>
    <message>
        <source>左页在前，右页在后</source>
        <translation>Left page first, then right</translation>
    </message>
    <message>
        <source>右页在前，左页在后</source>
        <translation>Right page first, then left</translation>
    </message>
    <message>
        <source>页面边界不清晰时自动打开校正</source>
        <translation>Open the correction when page boundaries are unclear</translation>
    </message>
    <message>
        <source>不戴指套</source>
        <translation>Bare fingers</translation>
    </message>
    <message>
        <source>戴指套</source>
        <translation>Finger cots</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>实时预览</source>
        <translation>Live preview</translation>
    </message>
    <message>
        <source>曲面处理</source>
        <translation>Curved pages</translation>
    </message>
    <message>
        <source>输出页面</source>
        <translation>Output pages</translation>
    </message>
    <message>
        <source>页面顺序</source>
        <translation>Page order</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Not recognised</translation>
    </message>
    <message>
        <source>裁边宽度偏移</source>
        <translation>Crop width offset</translation>
    </message>
    <message>
        <source>裁边高度偏移</source>
        <translation>Crop height offset</translation>
    </message>
    <message>
        <source>清除手指</source>
        <translation>Finger removal</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/bookcorrectiondialog</name>
    <message>
        <source>书籍曲面人工校正</source>
        <translation>Manual book curve correction</translation>
    </message>
    <message>
        <source>应用并重新展平</source>
        <translation>Apply and flatten again</translation>
    </message>
    <message>
        <source>拖动黄色书脊、红色左页边界和绿色右页边界控制点。原图不会被修改。</source>
        <translation>Drag the control points of the yellow spine, the red left page edge and the green right page edge. The original image is not changed.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/capturecustomsettingsdialog</name>
    <message>
        <source>旋转设置</source>
        <translation>Rotation settings</translation>
    </message>
    <message>
        <source>孔洞填充设置</source>
        <translation>Hole filling settings</translation>
    </message>
    <message>
        <source>删除空白页设置</source>
        <translation>Blank page deletion settings</translation>
    </message>
    <message>
        <source>统一规格设置</source>
        <translation>Uniform size settings</translation>
    </message>
    <message>
        <source>红/绿头文件设置</source>
        <translation>Red/green header document settings</translation>
    </message>
    <message>
        <source>专业裁剪设置</source>
        <translation>Professional crop settings</translation>
    </message>
    <message>
        <source>翻页自动扫描设置</source>
        <translation>Page-turn auto capture settings</translation>
    </message>
    <message>
        <source>二维码/条码识别设置</source>
        <translation>QR code/barcode recognition settings</translation>
    </message>
    <message>
        <source>处理设置</source>
        <translation>Processing settings</translation>
    </message>
    <message>
        <source>保留优先</source>
        <translation>Keep more</translation>
    </message>
    <message>
        <source>清理优先</source>
        <translation>Remove more</translation>
    </message>
    <message>
        <source>平衡</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>稳妥</source>
        <translation>Cautious</translation>
    </message>
    <message>
        <source>灵敏</source>
        <translation>Sensitive</translation>
    </message>
    <message>
        <source>自动识别方向</source>
        <translation>Detect orientation automatically</translation>
    </message>
    <message>
        <source>不额外旋转</source>
        <translation>No extra rotation</translation>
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
        <source>任意角度</source>
        <translation>Custom angle</translation>
    </message>
    <message>
        <source>旋转方式</source>
        <translation>Rotation</translation>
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
        <source>最小孔径</source>
        <translation>Minimum hole size</translation>
    </message>
    <message>
        <source>最大孔径</source>
        <translation>Maximum hole size</translation>
    </message>
    <message>
        <source>左侧孔洞</source>
        <translation>Left holes</translation>
    </message>
    <message>
        <source>右侧孔洞</source>
        <translation>Right holes</translation>
    </message>
    <message>
        <source>顶部孔洞</source>
        <translation>Top holes</translation>
    </message>
    <message>
        <source>底部孔洞</source>
        <translation>Bottom holes</translation>
    </message>
    <message>
        <source>删除强度</source>
        <translation>Removal strength</translation>
    </message>
    <message>
        <source>纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>纸张方向</source>
        <translation>Paper orientation</translation>
    </message>
    <message>
        <source>自动（跟随文档）</source>
        <translation>Automatic (follow the document)</translation>
    </message>
    <message>
        <source>纵向</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>填充方式</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>适应画布</source>
        <translation>Fit the canvas</translation>
    </message>
    <message>
        <source>最大化填充</source>
        <translation>Fill the canvas</translation>
    </message>
    <message>
        <source>拉伸填满</source>
        <translation>Stretch to fill</translation>
    </message>
    <message>
        <source>水平对齐</source>
        <translation>Horizontal alignment</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>垂直对齐</source>
        <translation>Vertical alignment</translation>
    </message>
    <message>
        <source>顶部</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>底部</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>选择画布背景色</source>
        <translation>Choose the canvas background colour</translation>
    </message>
    <message>
        <source>背景色</source>
        <translation>Background colour</translation>
    </message>
    <message>
        <source>红头文件</source>
        <translation>Red header document</translation>
    </message>
    <message>
        <source>绿头文件</source>
        <translation>Green header document</translation>
    </message>
    <message>
        <source>文件类型</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>处理方式</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>裁剪（删除边缘）</source>
        <translation>Crop (remove the edges)</translation>
    </message>
    <message>
        <source>留白（保留页面尺寸）</source>
        <translation>Blank out (keep the page size)</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>仅设置当前处理项目，其他项目不会被修改。</source>
        <translation>Only this processing item is set; other items are not changed.</translation>
    </message>
    <message>
        <source>灵敏度</source>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>越灵敏，翻页后拍摄越快；若出现误拍或重复拍摄，请向左调整。</source>
        <translation>The more sensitive, the sooner a turned page is captured; if pages are captured by mistake or twice, move the slider left.</translation>
    </message>
    <message>
        <source>识别二维码及二维条码</source>
        <translation>Read QR codes and 2D barcodes</translation>
    </message>
    <message>
        <source>识别一维条码</source>
        <translation>Read linear barcodes</translation>
    </message>
    <message>
        <source>低对比度增强后重试</source>
        <translation>Retry after low-contrast enhancement</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/filebatchrequestbuilder</name>
    <message>
        <source>批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>请先在右侧参数区选择具体处理方式或设置有效参数。</source>
        <translation>Choose a processing option or valid settings in the panel on the right first.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择输出文件夹（将为 %1 个文件各自生成 1 份输出）</source>
        <translation>Choose output folder (one output for each of %1 files)</translation>
    </message>
    <message>
        <source>批量保存</source>
        <translation>Batch save</translation>
    </message>
    <message>
        <source>将以处理结果覆盖 %1 个源文件，操作不可撤销，是否继续？</source>
        <translation>The results will overwrite %1 source files. This cannot be undone. Continue?</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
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
    <name>Quillo::doc-ui/dialogs/pageprocessingsettingsdialog</name>
    <message>
        <source>证件卡片设置</source>
        <translation>ID card settings</translation>
    </message>
    <message>
        <source>裁边宽度偏移</source>
        <translation>Crop width offset</translation>
    </message>
    <message>
        <source>裁边高度偏移</source>
        <translation>Crop height offset</translation>
    </message>
    <message>
        <source>证件四角留白</source>
        <translation>Leave card corners white</translation>
    </message>
    <message>
        <source>多目标自动分页</source>
        <translation>Split several cards into pages</translation>
    </message>
    <message>
        <source>双面合成设置</source>
        <translation>Duplex composition settings</translation>
    </message>
    <message>
        <source>纵向合成</source>
        <translation>One above the other</translation>
    </message>
    <message>
        <source>横向合成</source>
        <translation>Side by side</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>300 PPI（推荐）</source>
        <translation>300 PPI (recommended)</translation>
    </message>
    <message>
        <source>100% 对应身份证原尺寸（85.6 × 54 mm），保持图片长宽比</source>
        <translation>100% is the real size of an ID card (85.6 × 54 mm); the image keeps its aspect ratio</translation>
    </message>
    <message>
        <source>合成方向</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>目标幅面</source>
        <translation>Target paper</translation>
    </message>
    <message>
        <source>输出精度</source>
        <translation>Output resolution</translation>
    </message>
    <message>
        <source>输出像素</source>
        <translation>Output pixels</translation>
    </message>
    <message>
        <source>自定义宽高</source>
        <translation>Custom size</translation>
    </message>
    <message>
        <source>页面间距</source>
        <translation>Gap between sides</translation>
    </message>
    <message>
        <source>证件大小比例</source>
        <translation>Card size</translation>
    </message>
    <message>
        <source>选区扫描设置</source>
        <translation>Region capture settings</translation>
    </message>
    <message>
        <source>调整时保持各选区宽高比</source>
        <translation>Keep each region&apos;s aspect ratio while resizing</translation>
    </message>
    <message>
        <source>按当前设备记住选区</source>
        <translation>Remember regions for this device</translation>
    </message>
    <message>
        <source>手动多选区分页</source>
        <translation>Each manual region becomes a page</translation>
    </message>
    <message>
        <source>平整单张设置</source>
        <translation>Flat sheet settings</translation>
    </message>
    <message>
        <source>拉直文字与表格</source>
        <translation>Straighten text and tables</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>加强</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>智能增强时加深文字</source>
        <translation>Darken text in smart enhancement</translation>
    </message>
    <message>
        <source>拉直程度</source>
        <translation>Straightening</translation>
    </message>
    <message>
        <source>保留原图设置</source>
        <translation>Keep original settings</translation>
    </message>
    <message>
        <source>保留原图不执行页面几何处理；如需调整方向，请使用“旋转”。</source>
        <translation>Keep original does no page geometry processing; to change the orientation, use “Rotate”.</translation>
    </message>
    <message>
        <source>保留原图不会执行自动裁边、透视、展平、补全或黑边清理。</source>
        <translation>Keep original does no automatic cropping, perspective correction, flattening, completion or black border removal.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/scannercustomsettingsdialog</name>
    <message>
        <source>旋转设置</source>
        <translation>Rotation settings</translation>
    </message>
    <message>
        <source>孔洞填充设置</source>
        <translation>Hole filling settings</translation>
    </message>
    <message>
        <source>空白页检测设置</source>
        <translation>Blank page detection settings</translation>
    </message>
    <message>
        <source>统一规格设置</source>
        <translation>Uniform size settings</translation>
    </message>
    <message>
        <source>红/绿头文件设置</source>
        <translation>Red/green header document settings</translation>
    </message>
    <message>
        <source>专业裁剪设置</source>
        <translation>Professional crop settings</translation>
    </message>
    <message>
        <source>扫描处理设置</source>
        <translation>Scan processing settings</translation>
    </message>
    <message>
        <source>仅设置当前扫描处理项目，其他项目不会被修改。</source>
        <translation>Only this scan processing item is set; the other items are not changed.</translation>
    </message>
    <message>
        <source>跟随扫描分辨率</source>
        <translation>Follow the scan resolution</translation>
    </message>
    <message>
        <source>选择背景色</source>
        <translation>Choose background colour</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/singletoolpreviewdialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>图像预览未能生成</source>
        <translation>The image preview could not be created</translation>
    </message>
    <message>
        <source>正在使用页面实例模型识别页面形态…</source>
        <translation>Finding the pages with the page instance model…</translation>
    </message>
    <message>
        <source>处理 %1 个页面…</source>
        <translation>Process %1 pages…</translation>
    </message>
    <message>
        <source>未获得可靠的页面处理结果</source>
        <translation>No reliable result was obtained for the page</translation>
    </message>
    <message>
        <source>（无可用页面）</source>
        <translation>(No page available)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/cameracapturepage</name>
    <message>
        <source>正在保存采集结果…</source>
        <translation>Saving the capture…</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>Document camera capture</translation>
    </message>
    <message>
        <source>正在打开高拍仪…</source>
        <translation>Opening the document camera…</translation>
    </message>
    <message>
        <source>高拍仪已就绪，可以拍照采集。</source>
        <translation>The document camera is ready.</translation>
    </message>
    <message>
        <source>未识别到文档边界，请调整摆放或改用选区扫描。</source>
        <translation>No document edge found. Reposition the page or use region capture.</translation>
    </message>
    <message>
        <source>已识别到 %1 份文档，可以拍照。</source>
        <translation>%1 document(s) found, ready to capture.</translation>
    </message>
    <message>
        <source>已识别到 %1 个条码。</source>
        <translation>%1 barcode(s) read.</translation>
    </message>
    <message>
        <source>已有 3 张正在处理，请等待任意一张完成后继续拍摄。</source>
        <translation>Three shots are being processed. Wait for one to finish before the next.</translation>
    </message>
    <message>
        <source>当前正反面正在处理，合成完成后可拍摄下一组。</source>
        <translation>The current front and back are being processed; capture the next pair once they are combined.</translation>
    </message>
    <message>
        <source>请先选择高拍仪设备。</source>
        <translation>Choose a document camera first.</translation>
    </message>
    <message>
        <source>请先在实时预览中拖拽选区。</source>
        <translation>Drag a region on the live preview first.</translation>
    </message>
    <message>
        <source>正在拍照…</source>
        <translation>Taking the photo…</translation>
    </message>
    <message>
        <source>无法创建拍照处理占位，请检查缓存磁盘空间。</source>
        <translation>The shot could not be queued. Check the free space of the cache disk.</translation>
    </message>
    <message>
        <source>高拍仪静态拍照没有返回图像</source>
        <translation>The document camera returned no photo</translation>
    </message>
    <message>
        <source>拍照所属会话已变更，未将照片写入新的采集会话。</source>
        <translation>The capture session changed during the shot; the photo was not added to the new session.</translation>
    </message>
    <message>
        <source>没有获取到照片，请重试。</source>
        <translation>No photo was received. Please try again.</translation>
    </message>
    <message>
        <source>拍照占位页已被删除，本次返回的照片不会重新加入队列。</source>
        <translation>The waiting page was deleted; this photo is not added again.</translation>
    </message>
    <message>
        <source>拍照画面与当前预览比例不一致，请选择相同比例的分辨率后重试。</source>
        <translation>The photo and the preview differ in shape. Choose a resolution of the same shape and try again.</translation>
    </message>
    <message>
        <source>无法创建拍照处理占位。</source>
        <translation>The shot could not be queued.</translation>
    </message>
    <message>
        <source>已拍摄并加入处理队列，可以继续拍摄。</source>
        <translation>Captured and queued for processing; you can keep capturing.</translation>
    </message>
    <message>
        <source>已加入处理队列，当前队列已满。</source>
        <translation>Queued for processing; the queue is now full.</translation>
    </message>
    <message>
        <source>当前拍摄图像超过 384 MB 在途内存预算，请等待处理中页面完成后重试。</source>
        <translation>This photo would exceed the 384 MB processing memory budget. Wait for pages in progress and try again.</translation>
    </message>
    <message>
        <source>高拍仪采集到的页面被当前规则判定为空白页</source>
        <translation>The captured page was judged blank by the current rules</translation>
    </message>
    <message>
        <source>检测到空白页，已从页面队列中删除。</source>
        <translation>Blank page detected and removed from the queue.</translation>
    </message>
    <message>
        <source>空白页删除失败，原页面仍保留在队列中。</source>
        <translation>The blank page could not be removed; it stays in the queue.</translation>
    </message>
    <message>
        <source>书籍页面已完成处理并安全落盘。</source>
        <translation>The book pages are processed and stored.</translation>
    </message>
    <message>
        <source>已拍照并写入采集会话</source>
        <translation>Captured and stored in the capture session</translation>
    </message>
    <message>
        <source>书籍画面已保留，请在队列中点击校正。</source>
        <translation>The book photo is kept; click Correct in the queue.</translation>
    </message>
    <message>
        <source>图像写入会话缓存失败</source>
        <translation>The image could not be written to the session cache</translation>
    </message>
    <message>
        <source>图像写盘失败，已停止自动拍摄；此前页面仍已保留。</source>
        <translation>The image could not be written; automatic capture stopped. Earlier pages are kept.</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>需检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>已拍照并自动保存</source>
        <translation>Captured and saved</translation>
    </message>
    <message>
        <source>边界未识别（原图已保存）</source>
        <translation>Edges not found (original kept)</translation>
    </message>
    <message>
        <source>未识别到文档边界，已保存原图，请在编辑中检查或裁剪</source>
        <translation>No document edges found; the original is kept. Check or crop it in the editor</translation>
    </message>
    <message>
        <source>处理超时（原图已保存）</source>
        <translation>Processing timed out (original kept)</translation>
    </message>
    <message>
        <source>处理失败（未保存）</source>
        <translation>Processing failed (not saved)</translation>
    </message>
    <message>
        <source>高拍仪采集处理失败</source>
        <translation>Processing the camera capture failed</translation>
    </message>
    <message>
        <source>未识别到文档边界，已保存原图，可在编辑中继续处理。</source>
        <translation>No document edges found; the original is kept for the editor.</translation>
    </message>
    <message>
        <source>采集处理失败</source>
        <translation>Capture processing failed</translation>
    </message>
    <message>
        <source>双面单页读取失败</source>
        <translation>The side could not be read back</translation>
    </message>
    <message>
        <source>双面单页处理失败</source>
        <translation>Processing one side failed</translation>
    </message>
    <message>
        <source>双面合成未完成</source>
        <translation>Duplex sheet not combined</translation>
    </message>
    <message>
        <source>另一面处理失败或合成结果未保存</source>
        <translation>The other side failed or the combined sheet was not saved</translation>
    </message>
    <message>
        <source>高拍仪正反面处理未能完成</source>
        <translation>The front and back could not be processed</translation>
    </message>
    <message>
        <source>双面合成失败，已成功落盘的页面仍保留，请检查后重试。</source>
        <translation>Combining the sides failed; stored pages are kept. Check them and try again.</translation>
    </message>
    <message>
        <source>正面处理失败，请检查页面状态后重新拍摄。</source>
        <translation>The front failed. Check the page and capture it again.</translation>
    </message>
    <message>
        <source>正面已进入队列，请继续拍摄反面。</source>
        <translation>The front is queued; now capture the back.</translation>
    </message>
    <message>
        <source>正反面正在后台处理。</source>
        <translation>Front and back are being processed.</translation>
    </message>
    <message>
        <source>原图像素不足，合成后的有效精度约为 %1 PPI</source>
        <translation>The photo has too few pixels; the sheet holds about %1 PPI</translation>
    </message>
    <message>
        <source>正反面已完成合成。</source>
        <translation>Front and back combined.</translation>
    </message>
    <message>
        <source>双面合成已取消</source>
        <translation>Duplex cancelled</translation>
    </message>
    <message>
        <source>仅有单面，未加入自动保存</source>
        <translation>One side only; not saved automatically</translation>
    </message>
    <message>
        <source>已清空双面合成，请重新拍摄正面。</source>
        <translation>Duplex pair cleared; capture the front again.</translation>
    </message>
    <message>
        <source>采集会话暂不可用。</source>
        <translation>The capture session is not available.</translation>
    </message>
    <message>
        <source>当前页未参与保存，暂时不能打开编辑。</source>
        <translation>This page is not saved and cannot be opened for editing yet.</translation>
    </message>
    <message>
        <source>没有可插入的页面。</source>
        <translation>No pages to insert.</translation>
    </message>
    <message>
        <source>仍有拍摄、处理或保存任务，请完成后再清空。</source>
        <translation>Shots, processing or saving are still running; clear when they finish.</translation>
    </message>
    <message>
        <source>当前采集会话不可用，无法安全清空。</source>
        <translation>The capture session is not available and cannot be cleared safely.</translation>
    </message>
    <message>
        <source>仍有页面正在处理，请等待队列完成后新建。</source>
        <translation>Pages are still being processed; start a new document when the queue is done.</translation>
    </message>
    <message>
        <source>正在保存最新页面，完成后将显示保存结果…</source>
        <translation>Saving the latest pages; the result follows…</translation>
    </message>
    <message>
        <source>已接收完成操作，正在等待当前采集件保存。</source>
        <translation>Finishing as soon as the current capture is saved.</translation>
    </message>
    <message>
        <source>当前采集尚未成功保存，请先检查保存位置。</source>
        <translation>The capture is not saved yet. Check the save location first.</translation>
    </message>
    <message>
        <source>已保留上一份文件，继续拍照会生成新的输出文件。</source>
        <translation>The previous file is kept; new shots go into a new output file.</translation>
    </message>
    <message>
        <source>已开始新的采集文件</source>
        <translation>A new capture file has started</translation>
    </message>
    <message>
        <source>已在系统文件管理器中打开保存位置，当前采集文件保持不变。</source>
        <translation>The save location is open in the file manager; the capture stays as it is.</translation>
    </message>
    <message>
        <source>无法打开系统文件管理器，当前采集文件保持不变。</source>
        <translation>The file manager could not be opened; the capture stays as it is.</translation>
    </message>
    <message>
        <source>当前采集文件已保存，可以继续采集。</source>
        <translation>The capture file is saved; you can keep capturing.</translation>
    </message>
    <message>
        <source>插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。</source>
        <translation>Insert mode: captured pages go after page %1 of the open document and are also saved as set.</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>The capture session to clear no longer exists</translation>
    </message>
    <message>
        <source>待清空的采集会话已经变化</source>
        <translation>The capture session to clear has changed</translation>
    </message>
    <message>
        <source>无法创建新的采集文档</source>
        <translation>A new capture document could not be created</translation>
    </message>
    <message>
        <source>处理队列已满，请稍后再提交人工校正。</source>
        <translation>The processing queue is full. Submit the manual correction later.</translation>
    </message>
    <message>
        <source>无法读取书籍原图，暂不能校正。</source>
        <translation>The original book image cannot be read, so it cannot be corrected now.</translation>
    </message>
    <message>
        <source>要校正的页面已不在队列中，未提交人工校正。</source>
        <translation>The page to correct is no longer in the queue; the manual correction was not submitted.</translation>
    </message>
    <message>
        <source>当前拍摄图像超过 384 MB 在途内存预算，请稍后重试。</source>
        <translation>This image exceeds the 384 MB in-flight memory budget. Please retry later.</translation>
    </message>
    <message>
        <source>已提交人工边界处理，可以继续拍摄。</source>
        <translation>The manual boundary correction was submitted. You can keep shooting.</translation>
    </message>
    <message>
        <source>当前采集保存失败，已保留页面队列：%1</source>
        <translation>The current capture could not be saved; the page queue is kept: %1</translation>
    </message>
    <message>
        <source>已检测到人脸，可以拍照。</source>
        <translation>Face detected. Ready to take a photo.</translation>
    </message>
    <message>
        <source>检测到多张人脸，仍可拍照。</source>
        <translation>Several faces detected. You can still take a photo.</translation>
    </message>
    <message>
        <source>未检测到人脸，仍可拍照。</source>
        <translation>No face detected. You can still take a photo.</translation>
    </message>
    <message>
        <source>页面已稳定，正在自动拍摄…</source>
        <translation>The page is steady; taking the photo automatically…</translation>
    </message>
    <message>
        <source>当前没有可信的书页轮廓，请保持书本不动，等待识别完成。</source>
        <translation>No reliable page outline yet. Keep the book still until it is recognised.</translation>
    </message>
    <message>
        <source>拍摄时显示的书页轮廓已失效，请重新识别后拍摄。</source>
        <translation>The page outline shown at the shot is no longer valid. Let it be recognised again, then shoot.</translation>
    </message>
    <message>
        <source>正在切换预览分辨率…</source>
        <translation>Switching the preview resolution…</translation>
    </message>
    <message>
        <source>检测到页面类型变化，正在确认，请保持书本不动。</source>
        <translation>The page type changed; confirming it. Keep the book still.</translation>
    </message>
    <message>
        <source>已识别到曲面单页，可以拍照。</source>
        <translation>Curved single page recognised. Ready to take a photo.</translation>
    </message>
    <message>
        <source>已识别到左右两页，可以拍照。</source>
        <translation>Left and right pages recognised. Ready to take a photo.</translation>
    </message>
    <message>
        <source>未识别到当前页，请调整书本位置或光线</source>
        <translation>No current page found. Adjust the book&apos;s position or the lighting</translation>
    </message>
    <message>
        <source>同时看到的页面过多，请只保留当前单页或一组展开双页</source>
        <translation>Too many pages in view. Keep only the current page or one open spread</translation>
    </message>
    <message>
        <source>当前页轮廓不够可靠，请保持书本不动并调整摆放</source>
        <translation>The page outline is not reliable enough. Keep the book still and adjust its placement</translation>
    </message>
    <message>
        <source>暂时无法识别书页，请重试；若问题持续，可保留原图后手动裁剪。</source>
        <translation>The pages cannot be recognised right now. Try again; if it persists, keep the original and crop by hand.</translation>
    </message>
    <message>
        <source>正在拍照并插入到第 %1 页位置…</source>
        <translation>Capturing and inserting at page %1…</translation>
    </message>
    <message>
        <source>设备无法单独拍照，已使用当前画面。</source>
        <translation>The device cannot take a separate still; the current frame was used.</translation>
    </message>
    <message>
        <source>已拍照，但未裁剪：%1，已保留整幅画面。</source>
        <translation>Captured, but not cropped: %1; the whole frame was kept.</translation>
    </message>
    <message>
        <source>未裁剪（已保留整幅画面）</source>
        <translation>Not cropped (whole frame kept)</translation>
    </message>
    <message>
        <source>插入模式已开启，高拍仪采集后可插入当前文档。</source>
        <translation>Insert mode is on: pages captured with the document camera can be inserted into the current document.</translation>
    </message>
    <message>
        <source>仍有拍摄、处理或保存任务，暂时不能清空</source>
        <translation>Captures, processing or saves are still running; cannot clear yet</translation>
    </message>
    <message>
        <source>已清空当前采集，可以开始新文档。</source>
        <translation>The current capture was cleared; you can start a new document.</translation>
    </message>
    <message>
        <source>当前采集已清空，但旧缓存清理失败：%1</source>
        <translation>The current capture was cleared, but cleaning up the old cache failed: %1</translation>
    </message>
    <message>
        <source>需要人工校正</source>
        <translation>Needs manual correction</translation>
    </message>
    <message>
        <source>页面边界不够清晰，点击“校正”后继续处理</source>
        <translation>The page boundary is not clear enough; click “Correct” to continue</translation>
    </message>
    <message>
        <source>高拍仪页面需要人工校正后才能形成最终成稿</source>
        <translation>The document camera page needs a manual correction before it can become the final copy</translation>
    </message>
    <message>
        <source>曲面单页已完成自动展平。</source>
        <translation>The curved single page has been flattened.</translation>
    </message>
    <message>
        <source>书籍双页已展平并合并为一张。</source>
        <translation>The two book pages have been flattened and merged into one.</translation>
    </message>
    <message>
        <source>书籍双页已拆分并完成曲面处理。</source>
        <translation>The two book pages have been split and flattened.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/cameracapturepage_flow</name>
    <message>
        <source>人像实时预览</source>
        <translation>Portrait live preview</translation>
    </message>
    <message>
        <source>副摄采用人像原图采集，不执行文档优化</source>
        <translation>The secondary camera keeps portraits as taken, without document processing</translation>
    </message>
    <message>
        <source>平整单张实时预览</source>
        <translation>Flat sheet live preview</translation>
    </message>
    <message>
        <source>请将整张纸放入画面，拍摄后自动裁剪展平</source>
        <translation>Place the whole sheet in view; it is cropped and flattened after the shot</translation>
    </message>
    <message>
        <source>曲面书籍实时预览</source>
        <translation>Curved book live preview</translation>
    </message>
    <message>
        <source>高拍仪实时预览</source>
        <translation>Document camera live preview</translation>
    </message>
    <message>
        <source>实时边界识别已关闭</source>
        <translation>Live edge detection is off</translation>
    </message>
    <message>
        <source>原图采集已开启，可拍照采集</source>
        <translation>Original capture is on; ready to capture</translation>
    </message>
    <message>
        <source>选区扫描实时预览</source>
        <translation>Region capture live preview</translation>
    </message>
    <message>
        <source>在预览上拖拽选区，然后点击拍照采集</source>
        <translation>Drag regions on the preview, then click Capture</translation>
    </message>
    <message>
        <source>请将纸张四个角全部移入画面</source>
        <translation>Move all four corners of the sheet into view</translation>
    </message>
    <message>
        <source>请将纸张放入画面</source>
        <translation>Place the sheet in view</translation>
    </message>
    <message>
        <source>%1；仍可拍照，将保留完整画面</source>
        <translation>%1; you can still capture the whole picture</translation>
    </message>
    <message>
        <source>已识别到 %1 份文档，可以拍照</source>
        <translation>%1 document(s) found, ready to capture</translation>
    </message>
    <message>
        <source>正面</source>
        <translation>the front</translation>
    </message>
    <message>
        <source>反面</source>
        <translation>the back</translation>
    </message>
    <message>
        <source>下一组正面</source>
        <translation>the next front</translation>
    </message>
    <message>
        <source>请拍摄%1；%2</source>
        <translation>Capture %1; %2</translation>
    </message>
    <message>
        <source>证件卡片实时预览</source>
        <translation>ID card live preview</translation>
    </message>
    <message>
        <source>双面合成实时预览</source>
        <translation>Duplex live preview</translation>
    </message>
    <message>
        <source>已识别曲面单页，可以采集</source>
        <translation>Curved single page recognised; ready to capture</translation>
    </message>
    <message>
        <source>已识别真实书脊与左右当前页，可以采集</source>
        <translation>Spine and both current pages recognised; ready to capture</translation>
    </message>
    <message>
        <source>已检测到页面，正在确认页面类型</source>
        <translation>Page found; confirming the page type</translation>
    </message>
    <message>
        <source>正在识别当前单页或展开双页…</source>
        <translation>Looking for a single page or an open spread…</translation>
    </message>
    <message>
        <source>副摄</source>
        <translation>secondary</translation>
    </message>
    <message>
        <source>主摄</source>
        <translation>main</translation>
    </message>
    <message>
        <source>正在读取设备设置…</source>
        <translation>Reading the device settings…</translation>
    </message>
    <message>
        <source>当前高拍仪未开放摄像头参数。</source>
        <translation>This document camera offers no camera settings.</translation>
    </message>
    <message>
        <source>摄像头参数已应用，预览会话保持连接。</source>
        <translation>Camera settings applied; the preview stays connected.</translation>
    </message>
    <message>
        <source>摄像头参数应用失败。</source>
        <translation>The camera settings could not be applied.</translation>
    </message>
    <message>
        <source>正在切换预览格式…</source>
        <translation>Switching the preview format…</translation>
    </message>
    <message>
        <source>平整单张：拍摄后自动裁剪展平，并按设置拉直和增强文档。</source>
        <translation>Flat sheet: after the shot the sheet is cropped and flattened, then straightened and enhanced as set.</translation>
    </message>
    <message>
        <source>证件卡片：识别实体边界并校正画面，保留卡片内容。</source>
        <translation>ID card: finds the card&apos;s edges and corrects the picture, keeping the card&apos;s content.</translation>
    </message>
    <message>
        <source>曲面书籍：自动识别当前单页或展开双页，拍摄后自动展平。</source>
        <translation>Curved book: finds the single page or the open spread and flattens it after the shot.</translation>
    </message>
    <message>
        <source>双面合成：先拍正面，再拍反面，完成后自动合成。</source>
        <translation>Duplex: shoot the front, then the back; they are combined when both are done.</translation>
    </message>
    <message>
        <source>选区扫描：选区作为页面范围；选区内仍按已勾选的自定义处理生成成稿。</source>
        <translation>Region capture: each selection is a page; inside it the ticked custom processing still applies.</translation>
    </message>
    <message>
        <source>保留原图：不识别页面边界；仍按已勾选的自定义处理生成成稿。</source>
        <translation>Keep original: no page edges are looked for; the ticked custom processing still applies.</translation>
    </message>
    <message>
        <source>缺少页面几何模型：实时轮廓和翻页自动拍摄已关闭，拍照保留整幅画面</source>
        <translation>The page geometry model is missing: the live outline and page-turn capture are off, and shots keep the whole frame</translation>
    </message>
    <message>
        <source>未发现高拍仪</source>
        <translation>No document camera found</translation>
    </message>
    <message>
        <source>没有找到高拍仪。请确认设备已连接，并检查相机权限。</source>
        <translation>No document camera was found. Make sure the device is connected and check the camera permission.</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>Document camera capture</translation>
    </message>
    <message>
        <source>刷新设备列表超时，继续使用当前高拍仪。</source>
        <translation>Refreshing the device list timed out; the current document camera stays in use.</translation>
    </message>
    <message>
        <source>高拍仪预览启动失败</source>
        <translation>The document camera preview failed to start</translation>
    </message>
    <message>
        <source>高拍仪预览启动失败，请检查设备是否被占用。</source>
        <translation>The document camera preview failed to start. Check whether another program is using the device.</translation>
    </message>
    <message>
        <source>高拍仪未返回画面</source>
        <translation>The document camera sends no picture</translation>
    </message>
    <message>
        <source>高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。</source>
        <translation>The document camera is open but sends no picture. Reconnect the device or click Refresh, then try again.</translation>
    </message>
    <message>
        <source>设备提示：%1</source>
        <translation>Device notice: %1</translation>
    </message>
    <message>
        <source>副摄采用人像原图采集，不执行文档优化。</source>
        <translation>The secondary camera takes portraits as they are, without document optimisation.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/cameracapturepage_ui</name>
    <message>
        <source>平整单张</source>
        <translation>Flat sheet</translation>
    </message>
    <message>
        <source>曲面书籍</source>
        <translation>Curved book</translation>
    </message>
    <message>
        <source>证件卡片</source>
        <translation>ID card</translation>
    </message>
    <message>
        <source>双面合成</source>
        <translation>Duplex</translation>
    </message>
    <message>
        <source>选区扫描</source>
        <translation>Region capture</translation>
    </message>
    <message>
        <source>自动优化</source>
        <translation>Auto optimise</translation>
    </message>
    <message>
        <source>智能增强</source>
        <translation>Smart enhance</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>Fill holes</translation>
    </message>
    <message>
        <source>删除空白页</source>
        <translation>Delete blank pages</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>Unify size</translation>
    </message>
    <message>
        <source>专业裁剪</source>
        <translation>Professional crop</translation>
    </message>
    <message>
        <source>翻页自动扫描</source>
        <translation>Capture on page turn</translation>
    </message>
    <message>
        <source>完成并新建</source>
        <translation>Finish and new</translation>
    </message>
    <message>
        <source>在编辑中打开</source>
        <translation>Open in editor</translation>
    </message>
    <message>
        <source>插入当前文档</source>
        <translation>Insert into document</translation>
    </message>
    <message>
        <source>自动选择</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>清空双面合成</source>
        <translation>Clear duplex pair</translation>
    </message>
    <message>
        <source>色彩优化</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>拍照采集</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>在曲面展平后，对识别出的书页自动转正</source>
        <translation>Turns the found book pages upright after flattening</translation>
    </message>
    <message>
        <source>处理中…</source>
        <translation>Processing…</translation>
    </message>
    <message>
        <source>队列处理中…</source>
        <translation>Queue busy…</translation>
    </message>
    <message>
        <source>拍摄%1</source>
        <translation>Capture %1</translation>
    </message>
    <message>
        <source>正面</source>
        <translation>the front</translation>
    </message>
    <message>
        <source>反面</source>
        <translation>the back</translation>
    </message>
    <message>
        <source>下一组正面</source>
        <translation>the next front</translation>
    </message>
    <message>
        <source>采集曲面书籍</source>
        <translation>Capture book</translation>
    </message>
    <message>
        <source>保存后确认…</source>
        <translation>Confirm after saving…</translation>
    </message>
    <message>
        <source>正在等待最新页面保存完成</source>
        <translation>Waiting for the latest pages to be saved</translation>
    </message>
    <message>
        <source>点击后将在当前页面保存完成时显示保存结果</source>
        <translation>Shows the save result once the current pages are saved</translation>
    </message>
    <message>
        <source>查看当前文件保存结果，并选择是否开始下一份</source>
        <translation>See the saved file and choose whether to start the next</translation>
    </message>
    <message>
        <source>当前采集保存成功后可开始下一份</source>
        <translation>Start the next document once this capture is saved</translation>
    </message>
    <message>
        <source>直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出</source>
        <translation>Hands the capture session to the editor; export the final PDF/OFD there</translation>
    </message>
    <message>
        <source>设备角色与信息</source>
        <translation>Device role and information</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>%1已保存。</source>
        <translation>%1 saved.</translation>
    </message>
    <message>
        <source>书籍采集设置已保存。</source>
        <translation>Book capture settings saved.</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restore default settings</translation>
    </message>
    <message>
        <source>将恢复页面处理、色彩优化、自定义处理和采集辅助的默认设置。设备、输出位置及已采集页面不会改变。</source>
        <translation>Page processing, colour optimisation, custom processing and capture assistance return to their defaults. The device, the output location and the captured pages stay as they are.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已恢复默认设置。</source>
        <translation>Default settings restored.</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>恢复页面处理、色彩优化、自定义处理和采集辅助的默认设置</source>
        <translation>Restore the default page processing, colour optimisation, custom processing and capture assistance settings</translation>
    </message>
    <message>
        <source>采集辅助</source>
        <translation>Capture assistance</translation>
    </message>
    <message>
        <source>保留原图</source>
        <translation>Keep original</translation>
    </message>
    <message>
        <source>彩色增强</source>
        <translation>Colour enhance</translation>
    </message>
    <message>
        <source>纯黑白</source>
        <translation>Pure black and white</translation>
    </message>
    <message>
        <source>将整页转换为纯黑白，红章等所有颜色都会变成黑色。</source>
        <translation>Turns the whole page into pure black and white; every colour, red seals included, becomes black.</translation>
    </message>
    <message>
        <source>灰度模式</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>白纸印章</source>
        <translation>Seal on white paper</translation>
    </message>
    <message>
        <source>净白纸张底色并保留红章原色，适合带红章的白纸文档。</source>
        <translation>Whitens the paper and keeps red seals in their colour; for white documents with red seals.</translation>
    </message>
    <message>
        <source>证件底纹</source>
        <translation>ID background pattern</translation>
    </message>
    <message>
        <source>古籍模式</source>
        <translation>Old books</translation>
    </message>
    <message>
        <source>无优化</source>
        <translation>No optimisation</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>Red/green-head document</translation>
    </message>
    <message>
        <source>二维码/条码识别</source>
        <translation>QR code/barcode reading</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>页面处理</source>
        <translation>Page processing</translation>
    </message>
    <message>
        <source>自定义处理</source>
        <translation>Custom processing</translation>
    </message>
    <message>
        <source>高拍仪实时预览</source>
        <translation>Document camera live preview</translation>
    </message>
    <message>
        <source>选择设备后自动进入实时预览</source>
        <translation>Live preview starts once a device is chosen</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>Document camera capture</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>合并跨页时统一规格会产生双倍画布，当前不可用。</source>
        <translation>Not available: a uniform size while merging spreads would double the canvas.</translation>
    </message>
    <message>
        <source>双面合成必须保留正面和反面两次采集，不能删除其中一面</source>
        <translation>Duplex merging must keep both the front and back captures; neither side can be removed</translation>
    </message>
    <message>
        <source>双面合成已在页面处理设置中指定目标幅面，避免再次套入纸张</source>
        <translation>Duplex merging already sets the target size in the page processing settings, so no paper size is applied again</translation>
    </message>
    <message>
        <source>双面合成需要稳定的正反面版式，专业裁剪在当前模式暂停</source>
        <translation>Duplex merging needs a stable front and back layout; professional cropping is paused in this mode</translation>
    </message>
    <message>
        <source>双面合成需要明确拍摄正面和反面，暂不使用翻页自动扫描</source>
        <translation>Duplex merging needs the front and back to be captured deliberately; page-turn capture is not used</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage</name>
    <message>
        <source>扫描仪检测失败：%1</source>
        <translation>Looking for scanners failed: %1</translation>
    </message>
    <message>
        <source>正在扫描…%1%</source>
        <translation>Scanning… %1%</translation>
    </message>
    <message>
        <source>请先选择扫描仪设备。</source>
        <translation>Choose a scanner first.</translation>
    </message>
    <message>
        <source>扫描仪尚未就绪，请等待检测完成或选择其它可用设备。</source>
        <translation>The scanner is not ready. Wait until it has been checked or choose another scanner.</translation>
    </message>
    <message>
        <source>正在取消扫描…</source>
        <translation>Cancelling the scan…</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>正在扫描并插入到第 %1 页位置…</source>
        <translation>Scanning and inserting at page %1…</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start scanning</translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>Processing…</translation>
    </message>
    <message>
        <source>正在取消…</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>取消扫描</source>
        <translation>Cancel scan</translation>
    </message>
    <message>
        <source>插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。</source>
        <translation>Insert mode: captured pages go after page %1 of the current document and are also saved as the output settings say.</translation>
    </message>
    <message>
        <source>插入模式已开启，扫描后可插入当前文档。</source>
        <translation>Insert mode is on; scanned pages can be inserted into the current document.</translation>
    </message>
    <message>
        <source>正在保存扫描结果…</source>
        <translation>Saving the scan results…</translation>
    </message>
    <message>
        <source>保存后确认…</source>
        <translation>Confirm after saving…</translation>
    </message>
    <message>
        <source>完成并新建</source>
        <translation>Finish and start new</translation>
    </message>
    <message>
        <source>正在等待最新页面保存完成</source>
        <translation>Waiting for the latest pages to be saved</translation>
    </message>
    <message>
        <source>点击后将在当前页面保存完成时显示保存结果</source>
        <translation>Shows the saved result once the current pages are saved</translation>
    </message>
    <message>
        <source>查看当前文件保存结果，并选择是否开始下一份</source>
        <translation>See what the current file saved and choose whether to start the next one</translation>
    </message>
    <message>
        <source>当前采集保存成功后可开始下一份</source>
        <translation>The next document can start once the current capture is saved</translation>
    </message>
    <message>
        <source>当前页未参与保存，暂时不能打开编辑。</source>
        <translation>This page is left out of saving and cannot be opened for editing yet.</translation>
    </message>
    <message>
        <source>采集会话暂不可用。</source>
        <translation>The capture session is not available.</translation>
    </message>
    <message>
        <source>正在检测所选扫描仪的能力…</source>
        <translation>Checking what the selected scanner can do…</translation>
    </message>
    <message>
        <source>所选扫描仪处于离线状态，请检查电源和连接。</source>
        <translation>The selected scanner is offline. Please check its power and connection.</translation>
    </message>
    <message>
        <source>所选扫描仪正被其它程序占用，请稍后重试。</source>
        <translation>The selected scanner is in use by another program. Please try again later.</translation>
    </message>
    <message>
        <source>所选扫描仪当前不可用，请刷新或检查驱动。</source>
        <translation>The selected scanner is not available. Please refresh or check its driver.</translation>
    </message>
    <message>
        <source>扫描仪已就绪</source>
        <translation>The scanner is ready</translation>
    </message>
    <message>
        <source>正在读取当前扫描仪的可选参数；仍可直接开始扫描。</source>
        <translation>Reading the scanner&apos;s options; you can start scanning already.</translation>
    </message>
    <message>
        <source>无法读取当前扫描仪的能力，请刷新设备后重试。</source>
        <translation>Cannot read what this scanner can do. Please refresh the devices and try again.</translation>
    </message>
    <message>
        <source>扫描仪已就绪；当前设备不支持所选彩色预设，已临时使用自动优化。</source>
        <translation>The scanner is ready; it cannot scan the chosen colour preset, so automatic optimisation is used for now.</translation>
    </message>
    <message>
        <source>正在查找扫描仪…</source>
        <translation>Looking for scanners…</translation>
    </message>
    <message>
        <source>扫描结果工作台</source>
        <translation>Scan results</translation>
    </message>
    <message>
        <source>正在处理扫描结果…</source>
        <translation>Processing the scanned pages…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage_flow</name>
    <message>
        <source>，已删除 %1 页空白页</source>
        <translation>; %1 blank pages removed</translation>
    </message>
    <message>
        <source>未检测到页面，请确认已放好纸张后重试。</source>
        <translation>No page was detected. Make sure the paper is in place and try again.</translation>
    </message>
    <message>
        <source>未检测到有效页面，请确认纸张和进纸状态后重试。</source>
        <translation>No usable page was detected. Check the paper and the feeder, then try again.</translation>
    </message>
    <message>
        <source>扫描中断：%1。已保存已采集的 %2 页%3</source>
        <translation>Scan interrupted: %1. The %2 captured pages were saved%3</translation>
    </message>
    <message>
        <source>扫描结束，已保存 %1 页%2。%3</source>
        <translation>Scan ended; %1 pages saved%2. %3</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 页，已自动保存%2</source>
        <translation>Scan complete: %1 pages, saved automatically%2</translation>
    </message>
    <message>
        <source>第 %1 页未能处理，本次扫描已停止。已扫描页面会继续处理；处理完成后，请从第 %1 页起重新放入该页及剩余纸张继续扫描。</source>
        <translation>Page %1 could not be processed and the scan was stopped. Pages already scanned are still being processed; when they are done, put the paper back in from page %1 on and continue scanning.</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>本页处理失败</source>
        <translation>Processing this page failed</translation>
    </message>
    <message>
        <source>扫描占位页清单写入失败，已停止继续取页，已完成页仍保留。</source>
        <translation>The placeholder page could not be written to the page list; no more pages are taken and finished pages are kept.</translation>
    </message>
    <message>
        <source>入口队列已满，本页未处理</source>
        <translation>The intake queue is full; this page was not processed</translation>
    </message>
    <message>
        <source>检测到空白页，已从页面队列中删除。</source>
        <translation>A blank page was detected and removed from the page queue.</translation>
    </message>
    <message>
        <source>空白页删除失败，原页面仍保留在队列中。</source>
        <translation>The blank page could not be removed; it stays in the queue.</translation>
    </message>
    <message>
        <source>页面处理未完成，原图已安全落盘，可在编辑中继续处理。</source>
        <translation>Page processing did not finish; the original image is safely stored and can be processed further in the editor.</translation>
    </message>
    <message>
        <source>边界未识别（原图已保存）</source>
        <translation>Edges not found (original kept)</translation>
    </message>
    <message>
        <source>仍有扫描、处理或保存任务，请完成后再清空。</source>
        <translation>Scanning, processing or saving is still running. Clear once it has finished.</translation>
    </message>
    <message>
        <source>当前采集会话不可用，无法安全清空。</source>
        <translation>The current capture session is unavailable and cannot be cleared safely.</translation>
    </message>
    <message>
        <source>待清空的采集会话已经变化</source>
        <translation>The capture session to clear has changed</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>The capture session to clear no longer exists</translation>
    </message>
    <message>
        <source>仍有扫描、处理或保存任务，暂时不能清空</source>
        <translation>Scanning, processing or saving is still running; cannot clear now</translation>
    </message>
    <message>
        <source>无法创建新的采集文档</source>
        <translation>Cannot create a new capture document</translation>
    </message>
    <message>
        <source>已清空当前采集，可以开始新文档。</source>
        <translation>The current capture was cleared. You can start a new document.</translation>
    </message>
    <message>
        <source>当前采集已清空，但旧缓存清理失败：%1</source>
        <translation>The current capture was cleared, but its old cache could not be removed: %1</translation>
    </message>
    <message>
        <source>已采集 %1 页，正在保存…%2</source>
        <translation>%1 pages captured, saving…%2</translation>
    </message>
    <message>
        <source>保存失败：%1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>当前采集保存失败，已保留页面队列：%1</source>
        <translation>The current capture could not be saved; the page queue is kept: %1</translation>
    </message>
    <message>
        <source>已接收完成操作，正在等待当前采集件保存。</source>
        <translation>Finishing is queued; waiting for the current capture to be saved.</translation>
    </message>
    <message>
        <source>当前采集尚未成功保存，请先检查保存位置。</source>
        <translation>The current capture has not been saved yet. Check the save location first.</translation>
    </message>
    <message>
        <source>已保留上一份文件，继续扫描会生成新的输出文件。</source>
        <translation>The previous file is kept; scanning on creates a new output file.</translation>
    </message>
    <message>
        <source>已在系统文件管理器中打开保存位置，当前采集文件保持不变。</source>
        <translation>The save location was opened in the file manager; the current capture file is unchanged.</translation>
    </message>
    <message>
        <source>无法打开系统文件管理器，当前采集文件保持不变。</source>
        <translation>Cannot open the file manager; the current capture file is unchanged.</translation>
    </message>
    <message>
        <source>当前采集文件已保存，可以继续采集。</source>
        <translation>The current capture file is saved. You can keep capturing.</translation>
    </message>
    <message>
        <source>已清空当前采集

继续扫描会生成新的文档。</source>
        <translation>Current capture cleared

Scanning again starts a new document.</translation>
    </message>
    <message>
        <source>已开始新的采集文件

继续扫描会生成新的输出文件。</source>
        <translation>New capture file started

Scanning again writes new output files.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage_ui</name>
    <message>
        <source>平板</source>
        <translation>Flatbed</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start scanning</translation>
    </message>
    <message>
        <source>扫描结果工作台</source>
        <translation>Scan results</translation>
    </message>
    <message>
        <source>插入当前文档</source>
        <translation>Insert into current document</translation>
    </message>
    <message>
        <source>在编辑中打开</source>
        <translation>Open in editor</translation>
    </message>
    <message>
        <source>直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出</source>
        <translation>Hands the capture session straight to the editor; export the final PDF/OFD from the editor</translation>
    </message>
    <message>
        <source>未发现扫描仪</source>
        <translation>No scanner found</translation>
    </message>
    <message>
        <source>完成并新建</source>
        <translation>Finish and start new</translation>
    </message>
    <message>
        <source>色彩优化</source>
        <translation>Colour optimisation</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>恢复扫描参数、色彩优化和自定义处理的默认设置</source>
        <translation>Restore the default scan parameters, colour optimisation and custom processing</translation>
    </message>
    <message>
        <source>自动优化</source>
        <translation>Auto optimise</translation>
    </message>
    <message>
        <source>智能增强</source>
        <translation>Smart enhance</translation>
    </message>
    <message>
        <source>彩色增强</source>
        <translation>Colour enhance</translation>
    </message>
    <message>
        <source>黑白模式</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>灰度模式</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>白纸印章</source>
        <translation>Seal on white paper</translation>
    </message>
    <message>
        <source>证件底纹</source>
        <translation>ID card background</translation>
    </message>
    <message>
        <source>古籍模式</source>
        <translation>Old books</translation>
    </message>
    <message>
        <source>无优化</source>
        <translation>No optimisation</translation>
    </message>
    <message>
        <source>自定义处理</source>
        <translation>Custom processing</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>Hole filling</translation>
    </message>
    <message>
        <source>空白页检测</source>
        <translation>Blank page detection</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>Uniform size</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>Red/green header document</translation>
    </message>
    <message>
        <source>专业裁剪</source>
        <translation>Professional crop</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>当前扫描仪不支持彩色采集</source>
        <translation>This scanner cannot scan in colour</translation>
    </message>
    <message>
        <source>自动选择</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>进纸器正面</source>
        <translation>Feeder front</translation>
    </message>
    <message>
        <source>进纸器背面</source>
        <translation>Feeder back</translation>
    </message>
    <message>
        <source>进纸器双面</source>
        <translation>Feeder duplex</translation>
    </message>
    <message>
        <source>选择设备后点击开始扫描</source>
        <translation>Choose a device, then click Start scan</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>扫描设置</source>
        <translation>Scan settings</translation>
    </message>
    <message>
        <source>此设备的扫描参数读取不完整；开始扫描时将重新确认，失败会在软件内提示。</source>
        <translation>This device&apos;s scan parameters could not all be read; they are confirmed when the scan starts, and any failure is shown here.</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>向左变暗，向右变亮；中间为设备默认亮度</source>
        <translation>Left is darker, right is brighter; the middle keeps the device&apos;s own brightness</translation>
    </message>
    <message>
        <source>选择设备后开始扫描</source>
        <translation>Choose a device to start scanning</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restore default settings</translation>
    </message>
    <message>
        <source>将恢复扫描模式、分辨率、扫描来源、色彩优化和自定义处理的默认设置。扫描仪设备、输出位置及已扫描页面不会改变。</source>
        <translation>Scan mode, resolution, paper source, colour optimisation and custom processing return to their defaults. The scanner, the output location and the scanned pages stay as they are.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已恢复默认设置。</source>
        <translation>Default settings restored.</translation>
    </message>
    <message>
        <source>已恢复扫描参数。</source>
        <translation>Scan parameters restored.</translation>
    </message>
    <message>
        <source>没有找到扫描仪。请确认设备已开机并连接电脑。</source>
        <translation>No scanner found. Make sure the device is switched on and connected to the computer.</translation>
    </message>
    <message>
        <source>（检测中）</source>
        <translation> (checking)</translation>
    </message>
    <message>
        <source>（离线）</source>
        <translation> (offline)</translation>
    </message>
    <message>
        <source>（忙碌）</source>
        <translation> (busy)</translation>
    </message>
    <message>
        <source>（不可用）</source>
        <translation> (unavailable)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scansettingoptions</name>
    <message>
        <source>自动进纸器正面</source>
        <translation>Automatic document feeder, front</translation>
    </message>
    <message>
        <source>自动进纸器背面</source>
        <translation>Automatic document feeder, back</translation>
    </message>
    <message>
        <source>自动进纸器双面</source>
        <translation>Automatic document feeder, both sides</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/annotation_layer_conversion</name>
    <message>
        <source>领域标注画布与当前页面像素尺寸不一致</source>
        <translation>The annotation canvas does not match the current page&apos;s pixel size</translation>
    </message>
    <message>
        <source>领域标注对象无效</source>
        <translation>Invalid annotation object</translation>
    </message>
    <message>
        <source>同一领域标注层中存在重复的稳定 ID</source>
        <translation>The annotation layer contains a repeated stable ID</translation>
    </message>
    <message>
        <source>领域贴纸或光栅标注的资产数据无效</source>
        <translation>Invalid asset data of a sticker or raster annotation</translation>
    </message>
    <message>
        <source>领域标注包含非有限坐标或路径</source>
        <translation>An annotation contains non-finite coordinates or paths</translation>
    </message>
    <message>
        <source>领域标注包含无效或不可显示的画笔样式</source>
        <translation>An annotation contains an invalid or undrawable pen style</translation>
    </message>
    <message>
        <source>领域文字标注缺少文本、颜色或有效文字框</source>
        <translation>A text annotation lacks its text, colour or a valid text box</translation>
    </message>
    <message>
        <source>贴纸或光栅标注缺少匹配的已解码像素</source>
        <translation>A sticker or raster annotation has no matching decoded pixels</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_batch_flows</name>
    <message>
        <source>批量：未勾选文件</source>
        <translation>Batch: no files ticked</translation>
    </message>
    <message>
        <source>批量处理未能开始</source>
        <translation>The batch could not start</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_render_state</name>
    <message>
        <source>编辑画布尚未初始化或线程不匹配</source>
        <translation>The edit canvas is not set up yet or is on the wrong thread</translation>
    </message>
    <message>
        <source>当前页面已就绪，但没有可显示的图像</source>
        <translation>The current page is ready but has no image to show</translation>
    </message>
    <message>
        <source>当前页面缺少完整的工作区、页面或 revision 身份</source>
        <translation>The current page lacks a complete workspace, page or revision identity</translation>
    </message>
    <message>
        <source>页面像素尺寸与可显示图像尺寸不一致</source>
        <translation>The page&apos;s pixel size does not match the image shown</translation>
    </message>
    <message>
        <source>页面 revision 未变化但像素尺寸发生改变</source>
        <translation>The page&apos;s pixel size changed while its revision did not</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder</name>
    <message>
        <source>拖拽框选要擦除的区域，点击勾确认</source>
        <translation>Drag a box around the area to erase, then click the tick to confirm</translation>
    </message>
    <message>
        <source>拖拽框选要保留的区域，点击勾确认</source>
        <translation>Drag a box around the area to keep, then click the tick to confirm</translation>
    </message>
    <message>
        <source>拖拽框选要复制的区域，点击勾确认复制到剪贴板</source>
        <translation>Drag a box around the area to copy, then click the tick to copy it to the clipboard</translation>
    </message>
    <message>
        <source>拖拽框选要保留的区域，点击勾确认裁剪</source>
        <translation>Drag a box around the area to keep, then click the tick to crop</translation>
    </message>
    <message>
        <source>拖动中间虚线调整左右分割位置，点击勾确认拆分为两页</source>
        <translation>Drag the dashed line to set where to split left and right, then click the tick to make two pages</translation>
    </message>
    <message>
        <source>拖动中间虚线调整上下分割位置，点击勾确认拆分为两页</source>
        <translation>Drag the dashed line to set where to split top and bottom, then click the tick to make two pages</translation>
    </message>
    <message>
        <source>标注视图尚未初始化或线程不匹配</source>
        <translation>The annotation view is not set up yet or is on the wrong thread</translation>
    </message>
    <message>
        <source>基础画布拒绝了当前页面</source>
        <translation>The base canvas refused the current page</translation>
    </message>
    <message>
        <source>基础画布没有可绑定的页面图像</source>
        <translation>The base canvas has no page image to bind</translation>
    </message>
    <message>
        <source>当前标注层缺少同一帧的稳定页面身份</source>
        <translation>The annotation layer has no stable page identity for the same frame</translation>
    </message>
    <message>
        <source>当前标注层包含尚未支持的对象</source>
        <translation>The annotation layer contains objects that are not supported yet</translation>
    </message>
    <message>
        <source>当前页面不接受标注修改，已请求恢复工作区状态</source>
        <translation>The current page does not accept annotation changes; the workspace state is being restored</translation>
    </message>
    <message>
        <source>画布标注无法完整转换，已请求恢复工作区状态</source>
        <translation>The canvas annotations could not be converted completely; the workspace state is being restored</translation>
    </message>
    <message>
        <source>编辑工作区已经关闭</source>
        <translation>The edit workspace is already closed</translation>
    </message>
    <message>
        <source>标注修改被工作区拒绝，已请求恢复真实状态</source>
        <translation>The workspace refused the annotation change; its actual state is being restored</translation>
    </message>
    <message>
        <source>请先打开一张图片或文档</source>
        <translation>Please open an image or document first</translation>
    </message>
    <message>
        <source>至少需要两页文档才可执行页面合并</source>
        <translation>Merging pages needs a document of at least two pages</translation>
    </message>
    <message>
        <source>在图像上点击即可输入文字，拖拽可指定文本框范围</source>
        <translation>Click on the image to type text, or drag to set the text box</translation>
    </message>
    <message>
        <source>贴纸图片无效</source>
        <translation>Invalid sticker image</translation>
    </message>
    <message>
        <source>贴纸目标页面已经变化，请重新选择</source>
        <translation>The page for the sticker has changed. Please choose again.</translation>
    </message>
    <message>
        <source>当前画布不能插入贴纸</source>
        <translation>Stickers cannot be inserted on this canvas</translation>
    </message>
    <message>
        <source>内擦除</source>
        <translation>Erase inside</translation>
    </message>
    <message>
        <source>正在执行内擦除...</source>
        <translation>Erasing inside...</translation>
    </message>
    <message>
        <source>外擦除</source>
        <translation>Erase outside</translation>
    </message>
    <message>
        <source>正在执行外擦除...</source>
        <translation>Erasing outside...</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>正在执行裁剪...</source>
        <translation>Cropping...</translation>
    </message>
    <message>
        <source>已取消内擦除</source>
        <translation>Erase inside cancelled</translation>
    </message>
    <message>
        <source>已取消外擦除</source>
        <translation>Erase outside cancelled</translation>
    </message>
    <message>
        <source>已取消复制选区</source>
        <translation>Copy selection cancelled</translation>
    </message>
    <message>
        <source>已取消裁剪</source>
        <translation>Crop cancelled</translation>
    </message>
    <message>
        <source>已取消左右分割</source>
        <translation>Left and right split cancelled</translation>
    </message>
    <message>
        <source>已取消上下分割</source>
        <translation>Top and bottom split cancelled</translation>
    </message>
    <message>
        <source>请选择两张页面，再次点击「左右合并」后拼成一页</source>
        <translation>Select two pages, then click “Merge side by side” again to join them into one page</translation>
    </message>
    <message>
        <source>请选择两张页面，再次点击「上下合并」后拼成一页</source>
        <translation>Select two pages, then click “Merge top to bottom” again to join them into one page</translation>
    </message>
    <message>
        <source>请先在左侧缩略图里选择两张要合并的页面</source>
        <translation>First select the two pages to merge in the thumbnails on the left</translation>
    </message>
    <message>
        <source>页面合并请求所属工作区已经失效</source>
        <translation>The workspace of this merge request is no longer valid</translation>
    </message>
    <message>
        <source>页面合并任务未能启动</source>
        <translation>The page merge could not be started</translation>
    </message>
    <message>
        <source>操作失败：当前页面已经变化</source>
        <translation>Failed: the current page has changed</translation>
    </message>
    <message>
        <source>操作失败：选区无效</source>
        <translation>Failed: invalid selection</translation>
    </message>
    <message>
        <source>页面拆分任务未能启动</source>
        <translation>The page split could not be started</translation>
    </message>
    <message>
        <source>复制失败：选区图像为空</source>
        <translation>Copy failed: the selected image is empty</translation>
    </message>
    <message>
        <source>已复制选区到剪贴板（%1×%2）</source>
        <translation>Selection copied to the clipboard (%1×%2)</translation>
    </message>
    <message>
        <source>选区操作未能启动</source>
        <translation>The selection action could not be started</translation>
    </message>
    <message>
        <source>框选移动结果对应的页面已经变化</source>
        <translation>The page of the moved selection has changed</translation>
    </message>
    <message>
        <source>框选移动/缩放</source>
        <translation>Move/resize selection</translation>
    </message>
    <message>
        <source>框选移动结果未能提交</source>
        <translation>The moved selection could not be applied</translation>
    </message>
    <message>
        <source>批注修改</source>
        <translation>Annotation change</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder</name>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>调整图片大小</source>
        <translation>Resize image</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>Uniform size</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>Red/green letterhead</translation>
    </message>
    <message>
        <source>色相对比度</source>
        <translation>Contrast and sharpness</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>Text weight</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>文档增强</source>
        <translation>Document enhancement</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>Fill rounded corners</translation>
    </message>
    <message>
        <source>图文水印</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>批量文字水印</source>
        <translation>Batch text watermark</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>Fill punch holes</translation>
    </message>
    <message>
        <source>去水印</source>
        <translation>Remove watermark</translation>
    </message>
    <message>
        <source>去除黑边</source>
        <translation>Remove dark borders</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>Automatic flattening</translation>
    </message>
    <message>
        <source>自动纠偏</source>
        <translation>Automatic deskew</translation>
    </message>
    <message>
        <source>图像处理</source>
        <translation>Image processing</translation>
    </message>
    <message>
        <source>当前页面暂时不能使用%1</source>
        <translation>%1 cannot be used on the current page right now</translation>
    </message>
    <message>
        <source>识别到多个页面</source>
        <translation>Several pages found</translation>
    </message>
    <message>
        <source>识别到 %1 个页面。可以保留当前原图并在其后插入展平页，也可以用展平页替换当前原图。</source>
        <translation>%1 pages were found. You can keep the original image and insert the flattened pages after it, or replace the original with the flattened pages.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不保留原图（替换）</source>
        <translation>Don&apos;t keep the original (replace)</translation>
    </message>
    <message>
        <source>保留原图（在后面插入）</source>
        <translation>Keep the original (insert after it)</translation>
    </message>
    <message>
        <source>图像工具预览尺寸无效</source>
        <translation>Invalid image tool preview size</translation>
    </message>
    <message>
        <source>无法启动图像工具预览</source>
        <translation>Cannot start the image tool preview</translation>
    </message>
    <message>
        <source>预览绑定的页面已经变化，请关闭后重试</source>
        <translation>The page of this preview has changed. Please close it and try again.</translation>
    </message>
    <message>
        <source>图像工具预览没有返回可显示图像</source>
        <translation>The image tool preview returned no image to show</translation>
    </message>
    <message>
        <source>图像工具预览已取消</source>
        <translation>Image tool preview cancelled</translation>
    </message>
    <message>
        <source>图像工具预览失败</source>
        <translation>Image tool preview failed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_presenter</name>
    <message>
        <source>编辑工作区尚未初始化</source>
        <translation>The edit workspace is not set up yet</translation>
    </message>
    <message>
        <source>打开请求无效或无法启动</source>
        <translation>The open request is invalid or cannot be started</translation>
    </message>
    <message>
        <source>文档批处理请求序号无效</source>
        <translation>Invalid document batch request number</translation>
    </message>
    <message>
        <source>目标文档批处理已经结束或被替代</source>
        <translation>The document batch has already ended or been replaced</translation>
    </message>
    <message>
        <source>图像预览请求序号无效</source>
        <translation>Invalid image preview request number</translation>
    </message>
    <message>
        <source>目标图像预览已经结束或被替代</source>
        <translation>The image preview has already ended or been replaced</translation>
    </message>
    <message>
        <source>保存已结束或已进入文件发布阶段</source>
        <translation>The save has ended or is already publishing the file</translation>
    </message>
    <message>
        <source>导出任务已结束或不可取消</source>
        <translation>The export has ended or cannot be cancelled</translation>
    </message>
    <message>
        <source>文档批处理没有有效工作区或目标页</source>
        <translation>The document batch has no valid workspace or target pages</translation>
    </message>
    <message>
        <source>批处理页面属于旧工作区或旧代际</source>
        <translation>The batch pages belong to an old workspace or generation</translation>
    </message>
    <message>
        <source>批处理页面尚未准备完成或像素已变化</source>
        <translation>The batch pages are not ready yet or their pixels have changed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse</name>
    <message>
        <source>浏览批处理服务已经安装</source>
        <translation>Batch processing is already installed</translation>
    </message>
    <message>
        <source>浏览批处理服务必须非空且没有 QObject parent</source>
        <translation>Batch processing must be present and have no QObject parent</translation>
    </message>
    <message>
        <source>浏览批处理服务尚未初始化</source>
        <translation>Batch processing is not set up yet</translation>
    </message>
    <message>
        <source>浏览批处理目标为空</source>
        <translation>No batch processing targets</translation>
    </message>
    <message>
        <source>上一个批量任务还在进行中，请稍候。</source>
        <translation>The previous batch job is still running. Please wait.</translation>
    </message>
    <message>
        <source>文件夹浏览服务已经安装</source>
        <translation>Folder browsing is already installed</translation>
    </message>
    <message>
        <source>文件夹浏览服务依赖不完整</source>
        <translation>Folder browsing is missing a dependency</translation>
    </message>
    <message>
        <source>文件夹浏览服务尚未初始化</source>
        <translation>Folder browsing is not set up yet</translation>
    </message>
    <message>
        <source>无法打开所选文件夹</source>
        <translation>The selected folder cannot be opened</translation>
    </message>
    <message>
        <source>文件夹预览目标无效</source>
        <translation>Invalid folder preview target</translation>
    </message>
    <message>
        <source>无法启动所选文件的高清预览</source>
        <translation>Cannot start the high-resolution preview of the selected file</translation>
    </message>
    <message>
        <source>原文件夹浏览会话已经失效</source>
        <translation>The previous folder browsing session is no longer valid</translation>
    </message>
    <message>
        <source>无法恢复原文件的目录预览</source>
        <translation>Cannot restore the folder preview of the original file</translation>
    </message>
    <message>
        <source>指定的采集文件已不在当前目录中</source>
        <translation>The chosen captured file is no longer in the current folder</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_actions</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>当前没有可导出的文档</source>
        <translation>There is no document to export</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再导出</source>
        <translation>Still processing or previewing. Please wait before exporting.</translation>
    </message>
    <message>
        <source>正在准备导出预览，请稍后再导出</source>
        <translation>Preparing the export preview. Please export again shortly.</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>当前没有可导出的文档。</source>
        <translation>There is no document to export.</translation>
    </message>
    <message>
        <source>导出：没有可导出的页面</source>
        <translation>Export: no pages to export</translation>
    </message>
    <message>
        <source>导出预览准备失败，请稍后重试</source>
        <translation>The export preview could not be prepared. Please try again shortly.</translation>
    </message>
    <message>
        <source>导出预览后页面已更新，请重新确认</source>
        <translation>The pages changed after the export preview. Please confirm again.</translation>
    </message>
    <message>
        <source>导出失败：无效的页面范围</source>
        <translation>Export failed: invalid page range</translation>
    </message>
    <message>
        <source>导出失败：未识别的目标格式</source>
        <translation>Export failed: unknown target format</translation>
    </message>
    <message>
        <source>当前没有可打印的文档</source>
        <translation>There is no document to print</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再打印</source>
        <translation>Still processing or previewing. Please wait before printing.</translation>
    </message>
    <message>
        <source>打印文档</source>
        <translation>Print document</translation>
    </message>
    <message>
        <source>正在准备打印预览，请稍后再打印</source>
        <translation>Preparing the print preview. Please print again shortly.</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>当前没有可打印的文档。</source>
        <translation>There is no document to print.</translation>
    </message>
    <message>
        <source>重置文档</source>
        <translation>Reset document</translation>
    </message>
    <message>
        <source>将撤销所有编辑，恢复到文件打开时的初始状态。此操作不可撤销，确定继续？</source>
        <translation>All edits will be undone and the document returns to how it was when the file was opened. This cannot be undone. Continue?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>已重置到初始状态</source>
        <translation>Reset to the initial state</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_batch_export</name>
    <message>
        <source>请先在左侧列表中勾选要%1的文件或页面。</source>
        <translation>Please tick the files or pages to %1 in the list on the left first.</translation>
    </message>
    <message>
        <source>批量导出为</source>
        <translation>Batch export as</translation>
    </message>
    <message>
        <source>导出为</source>
        <translation>export</translation>
    </message>
    <message>
        <source>导出：未选择页面</source>
        <translation>Export: no pages selected</translation>
    </message>
    <message>
        <source>导出：所选页面已失效，请重新勾选</source>
        <translation>Export: the selected pages are no longer in the document, please tick them again</translation>
    </message>
    <message>
        <source>批量导出：未选择源文件</source>
        <translation>Batch export: no source files selected</translation>
    </message>
    <message>
        <source>正在准备导出预览…</source>
        <translation>Preparing the export preview…</translation>
    </message>
    <message>
        <source>正在准备导出预览</source>
        <translation>Preparing the export preview</translation>
    </message>
    <message>
        <source>批量导出失败，请重新选择文件后重试。</source>
        <translation>Batch export failed. Please choose the files again and retry.</translation>
    </message>
    <message>
        <source>导出失败：未识别的目标格式</source>
        <translation>Export failed: unknown target format</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>选择输出文件夹（将为 %1 个文件各自导出为 %2）</source>
        <translation>Choose the output folder (each of the %1 files is exported as %2)</translation>
    </message>
    <message>
        <source>正在批量导出为 %1</source>
        <translation>Batch exporting as %1</translation>
    </message>
    <message>
        <source>批量导出未能开始</source>
        <translation>The batch export could not start</translation>
    </message>
    <message>
        <source>批量打印</source>
        <translation>Batch print</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>print</translation>
    </message>
    <message>
        <source>批量打印：所选页面已失效，请重新勾选</source>
        <translation>Batch print: the selected pages are no longer in the document, please tick them again</translation>
    </message>
    <message>
        <source>正在优先准备所选打印页面，请稍后再打印</source>
        <translation>Preparing the selected pages first; please print again in a moment</translation>
    </message>
    <message>
        <source>批量打印：无法生成所选页面</source>
        <translation>Batch print: the selected pages could not be produced</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_batch_flow</name>
    <message>
        <source>批量：目标为空</source>
        <translation>Batch: nothing to process</translation>
    </message>
    <message>
        <source>批量目标已失效，请重新勾选页面</source>
        <translation>The batch targets are out of date; tick the pages again</translation>
    </message>
    <message>
        <source>正在准备选中的页面，请稍后再点击批量工具</source>
        <translation>Preparing the ticked pages; click the batch tool again in a moment</translation>
    </message>
    <message>
        <source>该批量工具尚未完成类型化接入</source>
        <translation>This batch tool cannot run on document pages yet</translation>
    </message>
    <message>
        <source>批量%1</source>
        <translation>Batch %1</translation>
    </message>
    <message>
        <source>批量图像处理</source>
        <translation>Batch image processing</translation>
    </message>
    <message>
        <source>批量：无可用图像</source>
        <translation>Batch: no usable images</translation>
    </message>
    <message>
        <source>无法启动文档批处理</source>
        <translation>Cannot start document batch processing</translation>
    </message>
    <message>
        <source>正在批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>Detect blank pages</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>空白页文字检测失败，所有页面均已保留：%1</source>
        <translation>Blank page detection failed; every page was kept: %1</translation>
    </message>
    <message>
        <source>空白页检测：没有可检测的图像页</source>
        <translation>Blank page detection: no image pages to check</translation>
    </message>
    <message>
        <source>空白页检测完成：未发现空白页（检测 %1 页）</source>
        <translation>Blank page detection done: no blank pages found (%1 pages checked)</translation>
    </message>
    <message>
        <source>检测到 %1 个疑似空白页，已在左侧选中。
你可以先查看确认，也可以直接删除这些页面。删除操作可撤销。</source>
        <translation>Found %1 possibly blank pages; they are ticked on the left.
You can review them first or delete them now. Deleting can be undone.</translation>
    </message>
    <message>
        <source>删除空白页</source>
        <translation>Delete blank pages</translation>
    </message>
    <message>
        <source>先查看</source>
        <translation>Review first</translation>
    </message>
    <message>
        <source>空白页检测完成：已选中 %1/%2 个疑似空白页，请在左侧确认</source>
        <translation>Blank page detection done: %1/%2 possibly blank pages ticked; confirm them on the left</translation>
    </message>
    <message>
        <source>空白页检测结果已失效，请重新检测</source>
        <translation>The blank page results are out of date; detect again</translation>
    </message>
    <message>
        <source>检测结果会删除全部页面。为避免生成空文档，请先查看后手动处理。</source>
        <translation>The results would delete every page. To avoid an empty document, review them and handle them by hand.</translation>
    </message>
    <message>
        <source>已删除 %1 个空白页</source>
        <translation>Deleted %1 blank pages</translation>
    </message>
    <message>
        <source>删除空白页失败，文档未发生变化</source>
        <translation>Deleting the blank pages failed; the document is unchanged</translation>
    </message>
    <message>
        <source>无法启动空白页检测</source>
        <translation>Cannot start blank page detection</translation>
    </message>
    <message>
        <source>正在检测空白页</source>
        <translation>Detecting blank pages</translation>
    </message>
    <message>
        <source>空白页检测需要在已打开的文档页面中执行。请先双击打开文件，再勾选页面检测。</source>
        <translation>Blank page detection works on the pages of an open document. Double-click a file to open it, then tick its pages to check.</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>无法打开文件夹，请手动前往导出目录查看。</source>
        <translation>Cannot open the folder. Please go to the export folder yourself.</translation>
    </message>
    <message>
        <source>正在取消...</source>
        <translation>Cancelling...</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_browse</name>
    <message>
        <source>已移动页面顺序</source>
        <translation>Page order changed</translation>
    </message>
    <message>
        <source>移动页面失败</source>
        <translation>Could not move the page</translation>
    </message>
    <message>
        <source>删除页面</source>
        <translation>Delete page</translation>
    </message>
    <message>
        <source>当前文档只有 1 页，不能删除最后一页。</source>
        <translation>The document has only 1 page; the last page cannot be deleted.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>已删除第 %1 页</source>
        <translation>Page %1 deleted</translation>
    </message>
    <message>
        <source>删除页面失败</source>
        <translation>Could not delete the page</translation>
    </message>
    <message>
        <source>批量删除页面</source>
        <translation>Delete pages</translation>
    </message>
    <message>
        <source>当前文档至少需要保留 1 页，不能删除全部页面。</source>
        <translation>The document must keep at least 1 page; not all pages can be deleted.</translation>
    </message>
    <message>
        <source>已删除 %1 页</source>
        <translation>Pages deleted: %1</translation>
    </message>
    <message>
        <source>批量删除页面失败</source>
        <translation>Could not delete the pages</translation>
    </message>
    <message>
        <source>正在打开文件…</source>
        <translation>Opening the file…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_chrome</name>
    <message>
        <source>原始查看 · %1 / %2</source>
        <translation>Original view · %1 / %2</translation>
    </message>
    <message>
        <source>分辨率: %1 DPI | 色彩模式: %2 | %3 / %4</source>
        <translation>Resolution: %1 DPI | Colour mode: %2 | %3 / %4</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_openmode</name>
    <message>
        <source>当前页准备失败</source>
        <translation>Preparing the current page failed</translation>
    </message>
    <message>
        <source>双层OFD不能编辑</source>
        <translation>Dual-layer OFD cannot be edited</translation>
    </message>
    <message>
        <source>双层PDF不能编辑</source>
        <translation>Dual-layer PDF cannot be edited</translation>
    </message>
    <message>
        <source>当前文件不能编辑</source>
        <translation>This file cannot be edited</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_panels</name>
    <message>
        <source>JPEG 图像</source>
        <translation>JPEG image</translation>
    </message>
    <message>
        <source>PNG 图像</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <source>TIFF 图像</source>
        <translation>TIFF image</translation>
    </message>
    <message>
        <source>BMP 图像</source>
        <translation>BMP image</translation>
    </message>
    <message>
        <source>GIF 图像</source>
        <translation>GIF image</translation>
    </message>
    <message>
        <source>WebP 图像</source>
        <translation>WebP image</translation>
    </message>
    <message>
        <source>PDF 页面</source>
        <translation>PDF page</translation>
    </message>
    <message>
        <source>OFD 页面</source>
        <translation>OFD page</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 file</translation>
    </message>
    <message>
        <source>页面图像</source>
        <translation>Page image</translation>
    </message>
    <message>
        <source>TIFF 页面</source>
        <translation>TIFF page</translation>
    </message>
    <message>
        <source>单页 PDF</source>
        <translation>Single-page PDF</translation>
    </message>
    <message>
        <source>单页 OFD</source>
        <translation>Single-page OFD</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>彩色（含透明通道）</source>
        <translation>Colour (with transparency)</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>当前页面暂时不能执行识别</source>
        <translation>The current page cannot be recognised right now</translation>
    </message>
    <message>
        <source>%1
%2
点击可复制</source>
        <translation>%1
%2
Click to copy</translation>
    </message>
    <message>
        <source>复制内容</source>
        <translation>Copy content</translation>
    </message>
    <message>
        <source>复制含格式文本</source>
        <translation>Copy formatted text</translation>
    </message>
    <message>
        <source>已复制条码内容</source>
        <translation>Barcode content copied</translation>
    </message>
    <message>
        <source>已复制条码结果</source>
        <translation>Barcode results copied</translation>
    </message>
    <message>
        <source>页面属性</source>
        <translation>Page properties</translation>
    </message>
    <message>
        <source>采集页面</source>
        <translation>Captured page</translation>
    </message>
    <message>
        <source>所属文档</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>所属文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>输出状态</source>
        <translation>Output state</translation>
    </message>
    <message>
        <source>保存中…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>%1（%2 字节）</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>预览尺寸</source>
        <translation>Preview size</translation>
    </message>
    <message>
        <source>当前渲染尺寸</source>
        <translation>Current render size</translation>
    </message>
    <message>
        <source>图像尺寸</source>
        <translation>Image size</translation>
    </message>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>渲染分辨率</source>
        <translation>Render resolution</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>%1 DPI（%2 × %3 毫米）</source>
        <translation>%1 DPI (%2 × %3 mm)</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>页码</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Location</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_save</name>
    <message>
        <source>JPG 图片 (*.jpg *.jpeg)</source>
        <translation>JPG image (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>BMP 图片 (*.bmp)</source>
        <translation>BMP image (*.bmp)</translation>
    </message>
    <message>
        <source>TIFF 图片 (*.tif *.tiff)</source>
        <translation>TIFF image (*.tif *.tiff)</translation>
    </message>
    <message>
        <source>WEBP 图片 (*.webp)</source>
        <translation>WEBP image (*.webp)</translation>
    </message>
    <message>
        <source>GIF 图片 (*.gif)</source>
        <translation>GIF image (*.gif)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再保存</source>
        <translation>Still processing or previewing. Please wait before saving.</translation>
    </message>
    <message>
        <source>保存：当前没有可保存的文档</source>
        <translation>Save: there is no document to save</translation>
    </message>
    <message>
        <source>保存失败：当前文档处于只读查看模式，不能覆盖保存</source>
        <translation>Save failed: the document is open read-only and cannot be saved over</translation>
    </message>
    <message>
        <source>保存：没有需要保存的修改</source>
        <translation>Save: there are no changes to save</translation>
    </message>
    <message>
        <source>当前采集页面暂时不能覆盖保存</source>
        <translation>The captured page cannot be saved over right now</translation>
    </message>
    <message>
        <source>无法直接保存，请使用「导出」。</source>
        <translation>This cannot be saved directly. Please use “Export”.</translation>
    </message>
    <message>
        <source>导出多页文档</source>
        <translation>Export multi-page document</translation>
    </message>
    <message>
        <source>当前图片文档已经变为多页结构，不能再覆盖保存回原图片。
请导出为 PDF 或 OFD。</source>
        <translation>This image document now has several pages and can no longer be saved over the original image.
Please export it as PDF or OFD.</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>导出 OFD</source>
        <translation>Export OFD</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已取消保存：多页图片文档请改用导出</source>
        <translation>Save cancelled: please export multi-page image documents</translation>
    </message>
    <message>
        <source>导出已取消：未识别的导出格式</source>
        <translation>Export cancelled: unknown export format</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>已取消导出</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>另存为：当前没有可保存的文档</source>
        <translation>Save as: there is no document to save</translation>
    </message>
    <message>
        <source>另存为失败：未识别的目标格式</source>
        <translation>Save as failed: unknown target format</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>选择输出文件夹（将按原格式生成副本）</source>
        <translation>Choose the output folder (copies are made in the original format)</translation>
    </message>
    <message>
        <source>当前图片文档已经变为多页结构，无法再按原图片格式另存为单个副本。
请改用“导出为”选择 PDF 或 OFD。</source>
        <translation>This image document now has several pages and can no longer be saved as a single copy in the original image format.
Please use “Export as” and choose PDF or OFD.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>已取消另存为：多页图片文档请改用导出</source>
        <translation>Save as cancelled: please export multi-page image documents</translation>
    </message>
    <message>
        <source>另存为失败，请重新打开文档后重试。</source>
        <translation>Save as failed. Please reopen the document and try again.</translation>
    </message>
    <message>
        <source>另存为失败：未识别的导出格式</source>
        <translation>Save as failed: unknown export format</translation>
    </message>
    <message>
        <source>复制失败：图像为空</source>
        <translation>Copy failed: the image is empty</translation>
    </message>
    <message>
        <source>复制失败：写入系统剪贴板失败</source>
        <translation>Copy failed: could not write to the system clipboard</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_setup</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>暂无可编辑的文档</source>
        <translation>No document to edit</translation>
    </message>
    <message>
        <source>先采集或导入文档，即可开始编辑。</source>
        <translation>Capture or import a document to start editing.</translation>
    </message>
    <message>
        <source>打印任务已完成</source>
        <translation>Print job finished</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_setup_navigation</name>
    <message>
        <source>正在扫描文件夹…</source>
        <translation>Scanning the folder…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_sticker</name>
    <message>
        <source>选择贴纸图片</source>
        <translation>Choose a sticker image</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>无法加载图片：%1</source>
        <translation>Cannot load the image: %1</translation>
    </message>
    <message>
        <source>已插入贴纸：%1</source>
        <translation>Sticker inserted: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_workspace</name>
    <message>
        <source>文档已打开</source>
        <translation>Document opened</translation>
    </message>
    <message>
        <source>打开文档失败</source>
        <translation>Could not open the document</translation>
    </message>
    <message>
        <source>已取消打开文档</source>
        <translation>Opening the document was cancelled</translation>
    </message>
    <message>
        <source>打开请求无效</source>
        <translation>Invalid open request</translation>
    </message>
    <message>
        <source>无法启动文档打开任务</source>
        <translation>Cannot start opening the document</translation>
    </message>
    <message>
        <source>文档打开结果无效</source>
        <translation>Invalid result from opening the document</translation>
    </message>
    <message>
        <source>图像处理失败</source>
        <translation>Image processing failed</translation>
    </message>
    <message>
        <source>已预览「%1」（未保存）</source>
        <translation>Previewing “%1” (not saved)</translation>
    </message>
    <message>
        <source>图像处理</source>
        <translation>Image processing</translation>
    </message>
    <message>
        <source>识别请求已经失效</source>
        <translation>The recognition request is no longer valid</translation>
    </message>
    <message>
        <source>OCR 当前不可用</source>
        <translation>OCR is not available right now</translation>
    </message>
    <message>
        <source>条码识别当前不可用</source>
        <translation>Barcode recognition is not available right now</translation>
    </message>
    <message>
        <source>OCR 识别失败</source>
        <translation>OCR failed</translation>
    </message>
    <message>
        <source>条码识别失败</source>
        <translation>Barcode recognition failed</translation>
    </message>
    <message>
        <source>OCR 未识别到文字</source>
        <translation>OCR found no text</translation>
    </message>
    <message>
        <source>OCR 完成（%1 行）：%2</source>
        <translation>OCR finished (%1 lines): %2</translation>
    </message>
    <message>
        <source>选区内未识别到文字</source>
        <translation>No text found in the selection</translation>
    </message>
    <message>
        <source>已识别并复制到剪贴板（%1 行）</source>
        <translation>Recognised and copied to the clipboard (%1 lines)</translation>
    </message>
    <message>
        <source>未识别到条码</source>
        <translation>No barcode found</translation>
    </message>
    <message>
        <source>识别到 %1 个条码</source>
        <translation>Barcodes found: %1</translation>
    </message>
    <message>
        <source>无法启动识别任务</source>
        <translation>Cannot start recognition</translation>
    </message>
    <message>
        <source>插入采集页面失败，文档未发生变化</source>
        <translation>Inserting the captured pages failed; the document was not changed</translation>
    </message>
    <message>
        <source>已插入 %1 页</source>
        <translation>Pages inserted: %1</translation>
    </message>
    <message>
        <source>已插入 %1 页采集结果</source>
        <translation>Captured pages inserted: %1</translation>
    </message>
    <message>
        <source>多页面展平未完成，文档没有发生变化</source>
        <translation>Flattening several pages did not finish; the document was not changed</translation>
    </message>
    <message>
        <source>已取消多页面展平</source>
        <translation>Flattening several pages cancelled</translation>
    </message>
    <message>
        <source>已用 %1 个展平页面替换原图</source>
        <translation>The original image was replaced by %1 flattened pages</translation>
    </message>
    <message>
        <source>已展平并插入 %1 个页面（原图保留）</source>
        <translation>Flattened and inserted %1 pages (original kept)</translation>
    </message>
    <message>
        <source>已将所选两页合并为一张上下拼接页</source>
        <translation>The two selected pages were merged into one page, top to bottom</translation>
    </message>
    <message>
        <source>已将所选两页合并为一张左右拼接页</source>
        <translation>The two selected pages were merged into one page, side by side</translation>
    </message>
    <message>
        <source>已按虚线位置拆分为上下两页</source>
        <translation>Split at the dashed line into top and bottom pages</translation>
    </message>
    <message>
        <source>已按虚线位置拆分为左右两页</source>
        <translation>Split at the dashed line into left and right pages</translation>
    </message>
    <message>
        <source>页面合并失败，文档未发生变化</source>
        <translation>Merging the pages failed; the document was not changed</translation>
    </message>
    <message>
        <source>页面拆分失败，文档未发生变化</source>
        <translation>Splitting the page failed; the document was not changed</translation>
    </message>
    <message>
        <source>页面准备失败</source>
        <translation>Preparing the page failed</translation>
    </message>
    <message>
        <source>图像标注失败，页面未发生变化</source>
        <translation>Annotating the image failed; the page was not changed</translation>
    </message>
    <message>
        <source>批量处理已应用，可一次撤销全部页面</source>
        <translation>Batch processing applied; one undo reverts all pages</translation>
    </message>
    <message>
        <source>批量处理失败，文档未发生变化</source>
        <translation>Batch processing failed; the document was not changed</translation>
    </message>
    <message>
        <source>批量处理已取消</source>
        <translation>Batch processing cancelled</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>已取消保存</source>
        <translation>Save cancelled</translation>
    </message>
    <message>
        <source>已保存开始时的版本，当前仍有未保存更改</source>
        <translation>The version from when saving began was saved; there are still unsaved changes</translation>
    </message>
    <message>
        <source>文档已保存</source>
        <translation>Document saved</translation>
    </message>
    <message>
        <source>保存失败，已保留当前文档</source>
        <translation>Save failed; the current document was kept</translation>
    </message>
    <message>
        <source>已取消操作，当前文档保持不变</source>
        <translation>Cancelled; the current document is unchanged</translation>
    </message>
    <message>
        <source>处理失败</source>
        <translation>Processing failed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>Export finished</translation>
    </message>
    <message>
        <source>已保存到:
%1</source>
        <translation>Saved to:
%1</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>无法打开文件夹，请手动前往导出目录查看。</source>
        <translation>Cannot open the folder. Please go to the export folder yourself.</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>文档的更改已保存。</source>
        <translation>The changes to the document were saved.</translation>
    </message>
    <message>
        <source>已保留当前文档</source>
        <translation>The current document was kept</translation>
    </message>
    <message>
        <source>原文件夹浏览会话已经失效</source>
        <translation>The previous folder browsing session is no longer valid</translation>
    </message>
    <message>
        <source>工作区保存入口不可用</source>
        <translation>Saving is not available in the workspace</translation>
    </message>
    <message>
        <source>未保存的更改</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，返回文件列表会关闭当前文档，是否继续？</source>
        <translation>The document has unsaved changes. Going back to the file list closes it. Continue?</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，打开新文件会替换当前文档，是否继续？</source>
        <translation>The document has unsaved changes. Opening a new file replaces it. Continue?</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，打开新文件夹会替换当前文档，是否继续？</source>
        <translation>The document has unsaved changes. Opening a new folder replaces it. Continue?</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，确定要退出吗？</source>
        <translation>The document has unsaved changes. Quit anyway?</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，确定要返回吗？</source>
        <translation>The document has unsaved changes. Go back anyway?</translation>
    </message>
    <message>
        <source>所选文件已经不在当前目录列表中</source>
        <translation>The selected file is no longer in the current folder list</translation>
    </message>
    <message>
        <source>当前编辑页不是工作区后端</source>
        <translation>This edit page is not backed by a workspace</translation>
    </message>
    <message>
        <source>文档打开来源不能为空或格式无效</source>
        <translation>The document source is empty or its format is invalid</translation>
    </message>
    <message>
        <source>文件夹浏览入口不可用</source>
        <translation>Folder browsing is not available</translation>
    </message>
    <message>
        <source>插入页面</source>
        <translation>Insert pages</translation>
    </message>
    <message>
        <source>正在读取插入文件…</source>
        <translation>Reading the files to insert…</translation>
    </message>
    <message>
        <source>插入采集页</source>
        <translation>Insert captured pages</translation>
    </message>
    <message>
        <source>工作区安全离开入口不可用</source>
        <translation>Leaving the workspace safely is not available</translation>
    </message>
    <message>
        <source>请先在左侧列表中勾选要批量处理的文件或页面</source>
        <translation>First tick the files or pages to process in the list on the left</translation>
    </message>
    <message>
        <source>当前目录选择已经失效，请重新勾选文件</source>
        <translation>The folder selection is no longer valid. Please tick the files again.</translation>
    </message>
    <message>
        <source>目录选择包含失效文件，请重新勾选</source>
        <translation>The folder selection contains files that are gone. Please tick them again.</translation>
    </message>
    <message>
        <source>编辑工作区尚未初始化</source>
        <translation>The edit workspace is not set up yet</translation>
    </message>
    <message>
        <source>采集插页位置无效</source>
        <translation>Invalid position for inserting captured pages</translation>
    </message>
    <message>
        <source>请先打开文档后再插入采集页面</source>
        <translation>Open a document before inserting captured pages</translation>
    </message>
    <message>
        <source>当前文档不支持采集插页</source>
        <translation>This document does not accept captured pages</translation>
    </message>
    <message>
        <source>仅 PDF / OFD 文档支持采集插页</source>
        <translation>Only PDF / OFD documents accept captured pages</translation>
    </message>
    <message>
        <source>当前页面正在处理，请稍后再插入</source>
        <translation>The current page is being processed. Please insert again shortly.</translation>
    </message>
    <message>
        <source>采集插页位置已失效，请重新选择</source>
        <translation>The insert position is no longer valid. Please choose again.</translation>
    </message>
    <message>
        <source>采集插页位置已变化，请重新选择</source>
        <translation>The insert position has changed. Please choose again.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_workspace_render</name>
    <message>
        <source>正在识别…</source>
        <translation>Recognising…</translation>
    </message>
    <message>
        <source>正在批量处理页面…</source>
        <translation>Processing pages in batch…</translation>
    </message>
    <message>
        <source>正在处理图像…</source>
        <translation>Processing the image…</translation>
    </message>
    <message>
        <source>工作区返回了无效的界面状态</source>
        <translation>The workspace returned an invalid interface state</translation>
    </message>
    <message>
        <source>正在保存文档</source>
        <translation>Saving the document</translation>
    </message>
    <message>
        <source>正在准备页面并写入源文件…</source>
        <translation>Preparing pages and writing the source file…</translation>
    </message>
    <message>
        <source>正在生成高清预览…</source>
        <translation>Creating a high-resolution preview…</translation>
    </message>
    <message>
        <source>准备中…</source>
        <translation>Preparing…</translation>
    </message>
    <message>
        <source>准备中… 共 %1 项</source>
        <translation>Preparing… %1 items in all</translation>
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
    <name>Quillo::doc-ui/print/print_audit_bridge</name>
    <message>
        <source>打印任务未能提交到系统队列</source>
        <translation>The print job was not submitted to the system queue</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_job_renderer</name>
    <message>
        <source>源文件不可读取：%1</source>
        <translation>Source file cannot be read: %1</translation>
    </message>
    <message>
        <source>无法打开 PDF 源文件：%1</source>
        <translation>Cannot open the PDF source file: %1</translation>
    </message>
    <message>
        <source>无法打开图片源文件：%1</source>
        <translation>Cannot open the image source file: %1</translation>
    </message>
    <message>
        <source>源文件没有可打印页面：%1</source>
        <translation>The source file has no printable pages: %1</translation>
    </message>
    <message>
        <source>第 %1 页没有可打印图像</source>
        <translation>Page %1 has no printable image</translation>
    </message>
    <message>
        <source>第 %1 页的源文件不可读取</source>
        <translation>The source file of page %1 cannot be read</translation>
    </message>
    <message>
        <source>无法打开第 %1 页对应的 PDF 源文件</source>
        <translation>Cannot open the PDF source file of page %1</translation>
    </message>
    <message>
        <source>第 %1 页在源文件中不存在</source>
        <translation>Page %1 does not exist in the source file</translation>
    </message>
    <message>
        <source>第 %1 页的源图片不可读取</source>
        <translation>The source image of page %1 cannot be read</translation>
    </message>
    <message>
        <source>第 %1 页读取源图片失败</source>
        <translation>Reading the source image of page %1 failed</translation>
    </message>
    <message>
        <source>第 %1 页生成打印数据失败</source>
        <translation>Preparing page %1 for printing failed</translation>
    </message>
    <message>
        <source>没有选中可打印页面</source>
        <translation>No printable page is selected</translation>
    </message>
    <message>
        <source>无法启动打印任务</source>
        <translation>Cannot start the print job</translation>
    </message>
    <message>
        <source>创建第 %1 张打印页失败</source>
        <translation>Starting sheet %1 failed</translation>
    </message>
    <message>
        <source>打印任务未能提交到打印队列</source>
        <translation>The print job was not accepted by the print queue</translation>
    </message>
    <message>
        <source>打印机拒绝了打印任务：%1</source>
        <translation>The printer refused the print job: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_service_backend</name>
    <message>
        <source>没有可读取的源文件</source>
        <translation>No readable source file</translation>
    </message>
    <message>
        <source>无可打印的内容</source>
        <translation>Nothing to print</translation>
    </message>
    <message>
        <source>打印失败，请检查打印机状态。</source>
        <translation>Printing failed. Please check the printer.</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/printworkspacedialog</name>
    <message>
        <source>型号：%1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>位置：%1</source>
        <translation>Location: %1</translation>
    </message>
    <message>
        <source>系统队列：%1</source>
        <translation>System queue: %1</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭打印窗口</source>
        <translation>Close the print window</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>打印机</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>打印份数</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>页面范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>全部页面</source>
        <translation>All pages</translation>
    </message>
    <message>
        <source>指定范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>页</source>
        <translation>pages</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>页面缩放</source>
        <translation>Page scaling</translation>
    </message>
    <message>
        <source>适合整张纸（推荐）</source>
        <translation>Fit to paper (recommended)</translation>
    </message>
    <message>
        <source>适合可打印区域（会缩小）</source>
        <translation>Fit to printable area (shrinks)</translation>
    </message>
    <message>
        <source>铺满纸张（可能裁切）</source>
        <translation>Fill the paper (may crop)</translation>
    </message>
    <message>
        <source>实际大小（100%，可能裁切）</source>
        <translation>Actual size (100%, may crop)</translation>
    </message>
    <message>
        <source>纸张尺寸</source>
        <translation>Paper size</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>打印方向</source>
        <translation>Print orientation</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>纵向</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>双面</source>
        <translation>Duplex</translation>
    </message>
    <message>
        <source>双面打印</source>
        <translation>Duplex printing</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>  打印</source>
        <translation>  Print</translation>
    </message>
    <message>
        <source>开始打印</source>
        <translation>Start printing</translation>
    </message>
    <message>
        <source>未检测到可用打印机</source>
        <translation>No printer found</translation>
    </message>
    <message>
        <source>请先在系统中添加打印机，然后重新打开打印窗口。</source>
        <translation>Add a printer to the system first, then open the print window again.</translation>
    </message>
    <message>
        <source>保持原稿</source>
        <translation>As the original</translation>
    </message>
    <message>
        <source>单面</source>
        <translation>One-sided</translation>
    </message>
    <message>
        <source>打印机已就绪</source>
        <translation>Printer ready</translation>
    </message>
    <message>
        <source>打印机正在工作</source>
        <translation>Printer busy</translation>
    </message>
    <message>
        <source>上一任务已中止</source>
        <translation>The previous job was aborted</translation>
    </message>
    <message>
        <source>打印机不可用，请检查连接</source>
        <translation>Printer unavailable; check its connection</translation>
    </message>
    <message>
        <source>打印机状态未知</source>
        <translation>Printer state unknown</translation>
    </message>
    <message>
        <source>自定义纸张</source>
        <translation>Custom paper</translation>
    </message>
    <message>
        <source>黑白（灰度）</source>
        <translation>Black and white (grayscale)</translation>
    </message>
    <message>
        <source>自动双面</source>
        <translation>Automatic duplex</translation>
    </message>
    <message>
        <source>双面（长边翻转）</source>
        <translation>Duplex (long edge)</translation>
    </message>
    <message>
        <source>双面（短边翻转）</source>
        <translation>Duplex (short edge)</translation>
    </message>
    <message>
        <source>无可用页面</source>
        <translation>No page available</translation>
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
    <name>Quillo::doc-ui/tools/tool_invocation_builder</name>
    <message>
        <source>请设置有效的裁剪区域</source>
        <translation>Please set a valid crop area</translation>
    </message>
    <message>
        <source>请先选择旋转或翻转操作</source>
        <translation>Please choose a rotation or flip first</translation>
    </message>
    <message>
        <source>旋转弹窗返回了未注册的快捷操作</source>
        <translation>The rotation dialog returned an unknown quick action</translation>
    </message>
    <message>
        <source>自定义旋转角度缺失或超出范围</source>
        <translation>The custom rotation angle is missing or out of range</translation>
    </message>
    <message>
        <source>旋转弹窗返回了未注册的工具类型</source>
        <translation>The rotation dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>统一规格弹窗返回了未注册的工具类型</source>
        <translation>The uniform size dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>尺寸调整弹窗返回了未注册的工具类型</source>
        <translation>The resize dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>统一规格的尺寸或缩放模式无效</source>
        <translation>Invalid size or scaling mode for uniform size</translation>
    </message>
    <message>
        <source>尺寸、质量参数缺失或超出范围</source>
        <translation>The size or quality is missing or out of range</translation>
    </message>
    <message>
        <source>空白页检测弹窗返回了未注册的工具类型</source>
        <translation>The blank page dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>空白页删除强度缺失或超出范围</source>
        <translation>The blank page removal strength is missing or out of range</translation>
    </message>
    <message>
        <source>红/绿头弹窗返回了未注册的工具类型</source>
        <translation>The red/green heading dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>红/绿头目标颜色缺失</source>
        <translation>The red/green heading target colour is missing</translation>
    </message>
    <message>
        <source>红/绿头目标颜色无效</source>
        <translation>Invalid red/green heading target colour</translation>
    </message>
    <message>
        <source>颜色调整弹窗返回了未注册的工具类型</source>
        <translation>The colour adjustment dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>颜色调整参数缺失或超出 -100 到 100</source>
        <translation>A colour adjustment value is missing or outside -100 to 100</translation>
    </message>
    <message>
        <source>文字粗细弹窗返回了未注册的工具类型</source>
        <translation>The text weight dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>文字粗细参数缺失或超出 -100 到 100</source>
        <translation>The text weight is missing or outside -100 to 100</translation>
    </message>
    <message>
        <source>色彩模式弹窗返回了未注册的工具类型</source>
        <translation>The colour mode dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>色彩模式参数缺失</source>
        <translation>The colour mode is missing</translation>
    </message>
    <message>
        <source>色彩模式参数超出已注册范围</source>
        <translation>The colour mode is outside the known range</translation>
    </message>
    <message>
        <source>文档增强弹窗返回了未注册的工具类型</source>
        <translation>The document enhancement dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>文档增强参数不完整</source>
        <translation>The document enhancement settings are incomplete</translation>
    </message>
    <message>
        <source>文档增强模式未注册</source>
        <translation>Unknown document enhancement mode</translation>
    </message>
    <message>
        <source>文档增强强度或去斑参数超出范围</source>
        <translation>The document enhancement strength or despeckle value is out of range</translation>
    </message>
    <message>
        <source>去圆角弹窗返回了未注册的工具类型</source>
        <translation>The rounded corner dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>去圆角半径缺失或超出范围</source>
        <translation>The corner radius is missing or out of range</translation>
    </message>
    <message>
        <source>当前只支持已注册的文字水印参数</source>
        <translation>Only the known text watermark settings are supported</translation>
    </message>
    <message>
        <source>文字水印字号、不透明度或角度无效</source>
        <translation>Invalid text watermark font size, opacity or angle</translation>
    </message>
    <message>
        <source>文字水印内容、字体、颜色或布局无效</source>
        <translation>Invalid text watermark text, font, colour or layout</translation>
    </message>
    <message>
        <source>孔洞填充弹窗返回了未注册的工具类型</source>
        <translation>The hole filling dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>孔洞填充半径范围无效</source>
        <translation>Invalid radius range for hole filling</translation>
    </message>
    <message>
        <source>孔洞填充检测区域参数不完整</source>
        <translation>The hole search area settings are incomplete</translation>
    </message>
    <message>
        <source>孔洞填充检测区域或孔径范围无效</source>
        <translation>Invalid hole search area or diameter range</translation>
    </message>
    <message>
        <source>去水印弹窗返回了未注册的工具类型</source>
        <translation>The watermark removal dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>去水印强度缺失或超出范围</source>
        <translation>The watermark removal strength is missing or out of range</translation>
    </message>
    <message>
        <source>去黑边弹窗返回了未注册的工具类型</source>
        <translation>The dark border dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>去黑边灵敏度缺失或超出范围</source>
        <translation>The dark border sensitivity is missing or out of range</translation>
    </message>
    <message>
        <source>自动展平弹窗返回了未注册的工具类型</source>
        <translation>The automatic flattening dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>自动纠偏弹窗返回了未注册的工具类型</source>
        <translation>The automatic deskew dialog returned an unknown tool type</translation>
    </message>
    <message>
        <source>自动纠偏角度或置信度参数无效</source>
        <translation>Invalid automatic deskew angle or confidence</translation>
    </message>
    <message>
        <source>当前图像工具尚未接入类型化工作区</source>
        <translation>This image tool is not connected to the typed workspace yet</translation>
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
    <name>Quillo::doc-ui/widgets/batchprogressdialog</name>
    <message>
        <source>批量处理进行中</source>
        <translation>Batch processing in progress</translation>
    </message>
    <message>
        <source>准备中…</source>
        <translation>Preparing…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>处理过程中请勿关闭软件…</source>
        <translation>Please keep the program open while this runs…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/batchtooldialog</name>
    <message>
        <source>批量处理 · %1</source>
        <translation>Batch processing · %1</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>共 %1 页将被检测</source>
        <translation>%1 pages will be checked</translation>
    </message>
    <message>
        <source>共 %1 页将被处理</source>
        <translation>%1 pages will be processed</translation>
    </message>
    <message>
        <source>300（默认）</source>
        <translation>300 (default)</translation>
    </message>
    <message>
        <source>用于将 PDF 渲染为位图的分辨率；越高越清晰，文件越大。
默认 300 DPI，适合日常文档打印质量。</source>
        <translation>Resolution at which PDF pages are rendered to images; higher is sharper and larger.
The default 300 DPI suits everyday document print quality.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>开始检测</source>
        <translation>Start detection</translation>
    </message>
    <message>
        <source>（无可用页面）</source>
        <translation>(no page available)</translation>
    </message>
    <message>
        <source>批量处理 · </source>
        <translation>Batch processing · </translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/batchtoolparamwidget</name>
    <message>
        <source>批量旋转</source>
        <translation>Batch rotate</translation>
    </message>
    <message>
        <source>左边距</source>
        <translation>Left margin</translation>
    </message>
    <message>
        <source>右边距</source>
        <translation>Right margin</translation>
    </message>
    <message>
        <source>上边距</source>
        <translation>Top margin</translation>
    </message>
    <message>
        <source>下边距</source>
        <translation>Bottom margin</translation>
    </message>
    <message>
        <source>按页面百分比从四边裁去。</source>
        <translation>Trims each edge by a percentage of the page.</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>锐度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>Clarity</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>批量 · 色相调节</source>
        <translation>Batch · Colour adjustment</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>Text weight</translation>
    </message>
    <message>
        <source>向右加粗笔画，向左变细。</source>
        <translation>Right makes strokes bolder, left makes them thinner.</translation>
    </message>
    <message>
        <source>批量 · 文字粗细</source>
        <translation>Batch · Text weight</translation>
    </message>
    <message>
        <source>彩色（原始）</source>
        <translation>Colour (original)</translation>
    </message>
    <message>
        <source>灰度模式</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>纯黑白</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>自动优化</source>
        <translation>Automatic optimisation</translation>
    </message>
    <message>
        <source>智能增强</source>
        <translation>Smart enhancement</translation>
    </message>
    <message>
        <source>公文模式（红头）</source>
        <translation>Official document (red head)</translation>
    </message>
    <message>
        <source>白纸印章</source>
        <translation>Seal on white paper</translation>
    </message>
    <message>
        <source>证件底纹</source>
        <translation>ID background pattern</translation>
    </message>
    <message>
        <source>彩色增强</source>
        <translation>Colour enhancement</translation>
    </message>
    <message>
        <source>古籍模式</source>
        <translation>Ancient book</translation>
    </message>
    <message>
        <source>无优化</source>
        <translation>No optimisation</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>批量 · 色彩模式</source>
        <translation>Batch · Colour mode</translation>
    </message>
    <message>
        <source>彩色白底</source>
        <translation>Colour on white</translation>
    </message>
    <message>
        <source>灰度白底</source>
        <translation>Grey on white</translation>
    </message>
    <message>
        <source>轻度</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>较强</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>保留其它彩色内容</source>
        <translation>Keep other coloured content</translation>
    </message>
    <message>
        <source>增强模式</source>
        <translation>Enhancement mode</translation>
    </message>
    <message>
        <source>增强强度</source>
        <translation>Enhancement strength</translation>
    </message>
    <message>
        <source>去斑</source>
        <translation>Despeckle</translation>
    </message>
    <message>
        <source>批量 · 文档增强</source>
        <translation>Batch · Document enhancement</translation>
    </message>
    <message>
        <source>锁定纵横比</source>
        <translation>Lock aspect ratio</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>W</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>输出质量</source>
        <translation>Output quality</translation>
    </message>
    <message>
        <source>批量 · 尺寸调整</source>
        <translation>Batch · Resize</translation>
    </message>
    <message>
        <source>将红头、绿头文字统一为所选颜色。</source>
        <translation>Recolours red and green headings to the chosen colour.</translation>
    </message>
    <message>
        <source>批量 · 红/绿头文件</source>
        <translation>Batch · Red/green headed documents</translation>
    </message>
    <message>
        <source>推荐样式</source>
        <translation>Recommended styles</translation>
    </message>
    <message>
        <source>水印文字</source>
        <translation>Watermark text</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>批量 · 文字水印</source>
        <translation>Batch · Text watermark</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose image</translation>
    </message>
    <message>
        <source>平铺</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>四角</source>
        <translation>Corners</translation>
    </message>
    <message>
        <source>选择水印图片</source>
        <translation>Choose watermark image</translation>
    </message>
    <message>
        <source>水印图片</source>
        <translation>Watermark image</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>排布</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>批量 · 图片水印</source>
        <translation>Batch · Image watermark</translation>
    </message>
    <message>
        <source>去除强度</source>
        <translation>Removal strength</translation>
    </message>
    <message>
        <source>批量 · 去水印</source>
        <translation>Batch · Remove watermark</translation>
    </message>
    <message>
        <source>检测灵敏度</source>
        <translation>Detection sensitivity</translation>
    </message>
    <message>
        <source>灵敏度越高，越多的深色边缘会被当作黑边去除。</source>
        <translation>The higher the sensitivity, the more dark edges are removed as black borders.</translation>
    </message>
    <message>
        <source>批量 · 去除黑边</source>
        <translation>Batch · Remove black borders</translation>
    </message>
    <message>
        <source>修复为纸色（inpaint）</source>
        <translation>Repair to paper colour (inpaint)</translation>
    </message>
    <message>
        <source>直接填白</source>
        <translation>Fill with white</translation>
    </message>
    <message>
        <source>边缘填充</source>
        <translation>Edge fill</translation>
    </message>
    <message>
        <source>批量 · 专业裁剪</source>
        <translation>Batch · Professional crop</translation>
    </message>
    <message>
        <source>左侧（常见骑马钉/平订）</source>
        <translation>Left (saddle or side stitched)</translation>
    </message>
    <message>
        <source>右侧</source>
        <translation>Right side</translation>
    </message>
    <message>
        <source>上方（横向翻页）</source>
        <translation>Top (landscape binding)</translation>
    </message>
    <message>
        <source>装订边</source>
        <translation>Binding edge</translation>
    </message>
    <message>
        <source>批量 · 书籍裁边</source>
        <translation>Batch · Book edge trim</translation>
    </message>
    <message>
        <source>±5°（微调）</source>
        <translation>±5° (fine)</translation>
    </message>
    <message>
        <source>±10°（默认）</source>
        <translation>±10° (default)</translation>
    </message>
    <message>
        <source>±15°（大倾斜）</source>
        <translation>±15° (strong tilt)</translation>
    </message>
    <message>
        <source>纠偏角度范围</source>
        <translation>Deskew angle range</translation>
    </message>
    <message>
        <source>最低置信度</source>
        <translation>Lowest confidence</translation>
    </message>
    <message>
        <source>置信度低于该值的页面保持原样。</source>
        <translation>Pages below this confidence are left as they are.</translation>
    </message>
    <message>
        <source>批量 · 自动纠偏</source>
        <translation>Batch · Auto deskew</translation>
    </message>
    <message>
        <source>A3 竖版（3508×4961）</source>
        <translation>A3 portrait (3508×4961)</translation>
    </message>
    <message>
        <source>A3 横版（4961×3508）</source>
        <translation>A3 landscape (4961×3508)</translation>
    </message>
    <message>
        <source>A4 竖版（2480×3508）</source>
        <translation>A4 portrait (2480×3508)</translation>
    </message>
    <message>
        <source>A4 横版（3508×2480）</source>
        <translation>A4 landscape (3508×2480)</translation>
    </message>
    <message>
        <source>A5 竖版（1748×2480）</source>
        <translation>A5 portrait (1748×2480)</translation>
    </message>
    <message>
        <source>A5 横版（2480×1748）</source>
        <translation>A5 landscape (2480×1748)</translation>
    </message>
    <message>
        <source>B5 竖版（2079×2953）</source>
        <translation>B5 portrait (2079×2953)</translation>
    </message>
    <message>
        <source>B5 横版（2953×2079）</source>
        <translation>B5 landscape (2953×2079)</translation>
    </message>
    <message>
        <source>16K 竖版（2268×3213）</source>
        <translation>16K portrait (2268×3213)</translation>
    </message>
    <message>
        <source>16K 横版（3213×2268）</source>
        <translation>16K landscape (3213×2268)</translation>
    </message>
    <message>
        <source>Letter 竖版（2550×3300）</source>
        <translation>Letter portrait (2550×3300)</translation>
    </message>
    <message>
        <source>Letter 横版（3300×2550）</source>
        <translation>Letter landscape (3300×2550)</translation>
    </message>
    <message>
        <source>Legal 竖版（2550×4200）</source>
        <translation>Legal portrait (2550×4200)</translation>
    </message>
    <message>
        <source>Legal 横版（4200×2550）</source>
        <translation>Legal landscape (4200×2550)</translation>
    </message>
    <message>
        <source>二代身份证横版（1024×646）</source>
        <translation>ID card landscape (1024×646)</translation>
    </message>
    <message>
        <source>银行卡横版（1012×638）</source>
        <translation>Bank card landscape (1012×638)</translation>
    </message>
    <message>
        <source>小票窄幅（1200×3000）</source>
        <translation>Narrow receipt (1200×3000)</translation>
    </message>
    <message>
        <source>票据常规（1800×3200）</source>
        <translation>Standard bill (1800×3200)</translation>
    </message>
    <message>
        <source>自定义宽×高</source>
        <translation>Custom width × height</translation>
    </message>
    <message>
        <source>适应（保持比例，留边）</source>
        <translation>Fit (keep ratio, pad)</translation>
    </message>
    <message>
        <source>填充（保持比例，裁剪）</source>
        <translation>Fill (keep ratio, crop)</translation>
    </message>
    <message>
        <source>拉伸（强制充满）</source>
        <translation>Stretch (fill exactly)</translation>
    </message>
    <message>
        <source>目标规格</source>
        <translation>Target size</translation>
    </message>
    <message>
        <source>缩放方式</source>
        <translation>Scaling</translation>
    </message>
    <message>
        <source>批量 · 统一规格</source>
        <translation>Batch · Unified size</translation>
    </message>
    <message>
        <source>删除力度</source>
        <translation>Deletion strength</translation>
    </message>
    <message>
        <source>向右更容易判为空白页，向左更保守。</source>
        <translation>Right finds blank pages more readily, left is more cautious.</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>Find blank pages</translation>
    </message>
    <message>
        <source>圆角半径</source>
        <translation>Corner radius</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>Fill rounded corners</translation>
    </message>
    <message>
        <source>最小孔半径</source>
        <translation>Smallest hole radius</translation>
    </message>
    <message>
        <source>最大孔半径</source>
        <translation>Largest hole radius</translation>
    </message>
    <message>
        <source>批量 · 孔洞填充</source>
        <translation>Batch · Hole fill</translation>
    </message>
    <message>
        <source> 位</source>
        <translation> digits</translation>
    </message>
    <message>
        <source>命名模板</source>
        <translation>Name template</translation>
    </message>
    <message>
        <source>起始序号</source>
        <translation>Start number</translation>
    </message>
    <message>
        <source>批量 · 重命名</source>
        <translation>Batch · Rename</translation>
    </message>
    <message>
        <source>该工具没有可调参数，点击「保存 / 另存为」将按默认策略批量处理。</source>
        <translation>This tool has no settings; &quot;Save / Save as&quot; processes the batch with its defaults.</translation>
    </message>
    <message>
        <source>左右拼接（横向）</source>
        <translation>Side by side (horizontal)</translation>
    </message>
    <message>
        <source>上下拼接（纵向）</source>
        <translation>Top and bottom (vertical)</translation>
    </message>
    <message>
        <source>拼接方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>间距（像素）</source>
        <translation>Gap (pixels)</translation>
    </message>
    <message>
        <source>正反面拼接</source>
        <translation>Combine front and back</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>Automatic flattening</translation>
    </message>
    <message>
        <source>自动识别当前页面：平整页面校正透视，弯曲页面自动展平。检测到多个页面时可选择保留或替换原图；边界不清晰或处理失败时保留完整原图。</source>
        <translation>Detects the page: flat pages get their perspective corrected, curved pages are flattened. When several pages are found you can keep or replace the original; unclear edges or a failure keep the whole original.</translation>
    </message>
    <message>
        <source>导出为</source>
        <translation>Export as</translation>
    </message>
    <message>
        <source>不对图像做额外处理。点击「保存」会覆盖原文件，点击「另存为」会按原格式生成一份副本。</source>
        <translation>The images are not processed. &quot;Save&quot; overwrites the original files; &quot;Save as&quot; writes a copy in the original format.</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>Batch processing</translation>
    </message>
    <message>
        <source>保密</source>
        <translation>Confidential</translation>
    </message>
    <message>
        <source>绝密</source>
        <translation>Top secret</translation>
    </message>
    <message>
        <source>严禁复制</source>
        <translation>Do not copy</translation>
    </message>
    <message>
        <source>内部资料</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>保密斜纹</source>
        <translation>Confidential (diagonal)</translation>
    </message>
    <message>
        <source>绝密斜纹</source>
        <translation>Top secret (diagonal)</translation>
    </message>
    <message>
        <source>严禁复制斜纹</source>
        <translation>Do not copy (diagonal)</translation>
    </message>
    <message>
        <source>内部资料斜纹</source>
        <translation>Internal (diagonal)</translation>
    </message>
    <message>
        <source>序号补零</source>
        <translation>Zero padding</translation>
    </message>
    <message>
        <source>可用变量：{seq} 序号、{date} 日期(yyyyMMdd)、{orig} 原文件名</source>
        <translation>Variables: {seq} sequence number, {date} date (yyyyMMdd), {orig} original file name</translation>
    </message>
    <message>
        <source>批量 · </source>
        <translation>Batch · </translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>选择水印颜色</source>
        <translation>Choose the watermark colour</translation>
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
    <name>Quillo::doc-ui/widgets/capturenamingdialog</name>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>文字：%1</source>
        <translation>Text: %1</translation>
    </message>
    <message>
        <source>文件名规则</source>
        <translation>File name rule</translation>
    </message>
    <message>
        <source>可用片段</source>
        <translation>Available parts</translation>
    </message>
    <message>
        <source>采集件</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>文件名组成</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>文字内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>预览：%1</source>
        <translation>Preview: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/captureoutputbar</name>
    <message>
        <source>当前任务已有页面，请先完成并新建或清空当前页面，再修改输出设置。</source>
        <translation>This capture already has pages. Finish and start new, or clear them, before changing the output settings.</translation>
    </message>
    <message>
        <source>采集结果</source>
        <translation>Captures</translation>
    </message>
    <message>
        <source>采集件-{yyyyMMdd}-{HHmmss}</source>
        <translation>Capture-{yyyyMMdd}-{HHmmss}</translation>
    </message>
    <message>
        <source>页面保存</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>页面保存路径</source>
        <translation>Save location</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>页面保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>采集页现在仅自动保存图片，原 PDF/OFD 设置已迁移为 JPG；多页 PDF/OFD 请在编辑页导出。</source>
        <translation>Capture pages now save images only; the PDF/OFD setting became JPG. Export multi-page PDF/OFD from the editor.</translation>
    </message>
    <message>
        <source>%1
%2 · %3</source>
        <translation>%1
%2 · %3</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>命名规则</source>
        <translation>Naming</translation>
    </message>
    <message>
        <source>保存到</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>采集质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>选择保存位置</source>
        <translation>Choose the save location</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>采集文件已保存</source>
        <translation>Capture file saved</translation>
    </message>
    <message>
        <source>已成功保存 %1 页</source>
        <translation>%1 page(s) saved</translation>
    </message>
    <message>
        <source>%1 个文件</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>输出文件</source>
        <translation>Output file</translation>
    </message>
    <message>
        <source>保存位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>打开保存位置</source>
        <translation>Open location</translation>
    </message>
    <message>
        <source>返回继续采集</source>
        <translation>Keep capturing</translation>
    </message>
    <message>
        <source>开始下一份</source>
        <translation>Start the next</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/captureresultqueue</name>
    <message>
        <source>页面队列</source>
        <translation>Page queue</translation>
    </message>
    <message>
        <source>%1 页</source>
        <translation>%1 pages</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>删除当前采集、相关自动保存结果和编辑器中的对应内容，并开始新文档</source>
        <translation>Deletes this capture, its saved results and its copy in the editor, and starts a new document</translation>
    </message>
    <message>
        <source>暂无采集页面</source>
        <translation>No captured pages</translation>
    </message>
    <message>
        <source>上方插入</source>
        <translation>Insert above</translation>
    </message>
    <message>
        <source>下方插入</source>
        <translation>Insert below</translation>
    </message>
    <message>
        <source>重采当前页</source>
        <translation>Retake this page</translation>
    </message>
    <message>
        <source>重新校正书籍曲面</source>
        <translation>Correct the book page again</translation>
    </message>
    <message>
        <source>向左旋转</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>向右旋转</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>删除当前页</source>
        <translation>Delete this page</translation>
    </message>
    <message>
        <source>目标采集页已不存在</source>
        <translation>The captured page no longer exists</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>已采集</source>
        <translation>Captured</translation>
    </message>
    <message>
        <source>第 %1 页
%2</source>
        <translation>Page %1
%2</translation>
    </message>
    <message>
        <source>处理中</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>已更新</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>旋转失败</source>
        <translation>Rotation failed</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/captureworkspacepanel</name>
    <message>
        <source>处理中</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>高拍仪预览加载中</source>
        <translation>Camera preview loading</translation>
    </message>
    <message>
        <source>扫描仪页面处理中</source>
        <translation>Scanner page busy</translation>
    </message>
    <message>
        <source>加载中</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>解锁</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>扫描失败</source>
        <translation>Scan failed</translation>
    </message>
    <message>
        <source>等待扫描结果</source>
        <translation>Waiting for the scan</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/captureworkspacepanel_ui</name>
    <message>
        <source>选择采集方式</source>
        <translation>Choose how to capture</translation>
    </message>
    <message>
        <source>高拍仪和扫描仪是两种不同的采集方式，右侧选择模式后工作区自动切换。</source>
        <translation>Document camera and scanner capture differently; the workspace follows the mode chosen on the right.</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>Document camera capture</translation>
    </message>
    <message>
        <source>强调实时预览、摆位校正和单张拍照，适合证照、公文、票据这类桌面拍摄场景。</source>
        <translation>Live preview, positioning and single shots, for IDs, letters and receipts on the desk.</translation>
    </message>
    <message>
        <source>进入后会自动显示实时画面，确认构图后再拍照采集。</source>
        <translation>The live picture shows at once; capture when it looks right.</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>Scanner capture</translation>
    </message>
    <message>
        <source>强调扫描参数、批量连续和结果回看，不提供实时预览，适合归档、收文和批量扫描。</source>
        <translation>Scan settings, batches and result review without live preview, for filing and batch scans.</translation>
    </message>
    <message>
        <source>进入后中间区域展示扫描流程与最新结果，开始扫描后再查看输出图像。</source>
        <translation>The centre shows the scan and its latest result once scanning starts.</translation>
    </message>
    <message>
        <source>高拍仪实时预览</source>
        <translation>Document camera live preview</translation>
    </message>
    <message>
        <source>删除当前</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>请选择设备后开始采集</source>
        <translation>Choose a device to start</translation>
    </message>
    <message>
        <source>高拍仪模式：选择设备后自动进入实时预览</source>
        <translation>Document camera: the live preview starts once a device is chosen</translation>
    </message>
    <message>
        <source>摄像头设置</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>扫描结果</source>
        <translation>Scan result</translation>
    </message>
    <message>
        <source>等待扫描结果

点击「开始扫描」后，结果会显示在这里。</source>
        <translation>Waiting for the scan

Click “Start scan” and the result shows here.</translation>
    </message>
    <message>
        <source>↺  左转</source>
        <translation>↺  Left</translation>
    </message>
    <message>
        <source>↻  右转</source>
        <translation>↻  Right</translation>
    </message>
    <message>
        <source>适应</source>
        <translation>Fit</translation>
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
        <source>我是管理员，仍使用 HTTP</source>
        <translation>I&apos;m the administrator, use HTTP</translation>
    </message>
    <message>
        <source>接入密码，以及此后的设备码、审计事件和页面图片，都将以明文发送到以下地址，同一网络中的其他人可能截获它们：
%1

建议改用 HTTPS 地址。只有在受信任的内部网络中，才应由管理员确认继续使用 HTTP。</source>
        <translation>The access password, and from then on the device code, audit events and page images, will be sent in plain text to these addresses, where others on the same network may intercept them:
%1

Use an HTTPS address if you can. Only an administrator on a trusted internal network should continue with HTTP.</translation>
    </message>
    <message>
        <source>无法连接当前绑定的后台</source>
        <translation>Cannot reach the bound server</translation>
    </message>
    <message>
        <source>当前绑定的后台 %1 无法连接，更换后台需要它的确认。

如果该后台已停用，管理员可以在本机解除绑定：本机保存的绑定信息将被删除，尚未上传的 %2 个审计事件会保留，并在绑定新的后台后上传到新的后台。</source>
        <translation>The bound server %1 cannot be reached, and moving to another server needs its confirmation.

If that server has been retired, an administrator can remove the binding on this computer: the binding saved here is deleted, and the %2 audit events not yet uploaded are kept and uploaded to the new server once it is bound.</translation>
    </message>
    <message>
        <source>我是管理员，在本机解除绑定</source>
        <translation>I am an administrator: remove the binding on this computer</translation>
    </message>
    <message>
        <source>已在本机解除与 %1 的绑定，请输入接入密码绑定新的后台</source>
        <translation>The binding to %1 was removed on this computer. Enter the access password to bind a new server</translation>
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
    <name>Quillo::doc-ui/widgets/exportpreviewdialog</name>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>DOCX(版式)</source>
        <translation>DOCX (layout)</translation>
    </message>
    <message>
        <source>双层OFD(OCR)</source>
        <translation>Dual-layer OFD (OCR)</translation>
    </message>
    <message>
        <source>双层PDF(OCR)</source>
        <translation>Dual-layer PDF (OCR)</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>导出为  |  %1</source>
        <translation>Export as  |  %1</translation>
    </message>
    <message>
        <source>中文简体</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>中文繁体</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>识别语言</source>
        <translation>Recognition languages</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>幅面</source>
        <translation>Page size</translation>
    </message>
    <message>
        <source>多页合一</source>
        <translation>All pages in one file</translation>
    </message>
    <message>
        <source>逐页导出</source>
        <translation>One file per page</translation>
    </message>
    <message>
        <source>导出方式</source>
        <translation>Export mode</translation>
    </message>
    <message>
        <source>格式优先</source>
        <translation>Layout first</translation>
    </message>
    <message>
        <source>OCR偏好设置</source>
        <translation>OCR preference</translation>
    </message>
    <message>
        <source>导出格式</source>
        <translation>Output format</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>位深度</source>
        <translation>Bit depth</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>无压缩</source>
        <translation>No compression</translation>
    </message>
    <message>
        <source>压缩方式</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>*tiff格式最大支持4GB，超出限制可能出现异常</source>
        <translation>*A TIFF file holds at most 4 GB; larger output may fail</translation>
    </message>
    <message>
        <source>页面范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>全部页面</source>
        <translation>All pages</translation>
    </message>
    <message>
        <source>共 %1 页</source>
        <translation>%1 pages in total</translation>
    </message>
    <message>
        <source>指定范围</source>
        <translation>Custom range</translation>
    </message>
    <message>
        <source>当前文档只有 1 页</source>
        <translation>The document has only 1 page</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>页</source>
        <translation>pages</translation>
    </message>
    <message>
        <source>（无可用页面）</source>
        <translation>(No page available)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel</name>
    <message>
        <source>返回文件夹文件列表</source>
        <translation>Back to the folder&apos;s file list</translation>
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
    <name>Quillo::doc-ui/widgets/namingtemplatewidget</name>
    <message>
        <source>日期_序号</source>
        <translation>Date_Number</translation>
    </message>
    <message>
        <source>日期_时间</source>
        <translation>Date_Time</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>条码_序号</source>
        <translation>Barcode_Number</translation>
    </message>
    <message>
        <source>日期_条码_序号</source>
        <translation>Date_Barcode_Number</translation>
    </message>
    <message>
        <source>自定义…</source>
        <translation>Custom…</translation>
    </message>
    <message>
        <source>命名模板预设</source>
        <translation>Naming template presets</translation>
    </message>
    <message>
        <source>文件命名模板
可用变量：{date} {time} {seq} {barcode}</source>
        <translation>File naming template
Variables: {date} {time} {seq} {barcode}</translation>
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
<context>
    <name>doc::integration::ScannerProbeClient</name>
    <message>
        <source>扫描仪检测超时（%1 秒）</source>
        <translation>Scanner probe timed out (%1 s)</translation>
    </message>
    <message>
        <source>扫描仪检测程序输出超过 1 MB 限制</source>
        <translation>The scanner probe&apos;s output exceeds the 1 MB limit</translation>
    </message>
    <message>
        <source>扫描仪检测程序异常退出（代码 %1）</source>
        <translation>The scanner probe exited abnormally (code %1)</translation>
    </message>
    <message>
        <source>扫描仪检测程序返回了无效数据：%1</source>
        <translation>The scanner probe returned invalid data: %1</translation>
    </message>
    <message>
        <source>无法启动扫描仪检测程序：%1</source>
        <translation>Could not start the scanner probe: %1</translation>
    </message>
</context>
<context>
    <name>doc::integration::ScannerServiceBackend</name>
    <message>
        <source>扫描仪查找失败，请检查设备连接后刷新列表。</source>
        <translation>Finding scanners failed. Please check the connection and refresh the list.</translation>
    </message>
    <message>
        <source>扫描仪查找超过 %1 秒，已停止等待无响应的驱动；可以继续使用已发现的设备。</source>
        <translation>Finding scanners took more than %1 seconds; stopped waiting for unresponsive drivers. The devices found can still be used.</translation>
    </message>
    <message>
        <source>扫描仪正在传输页面…</source>
        <translation>The scanner is transferring pages…</translation>
    </message>
    <message>
        <source>扫描仪已启动，正在等待页面…</source>
        <translation>The scanner has started and is waiting for pages…</translation>
    </message>
</context>
<context>
    <name>doc::integration::TwainScanProcess</name>
    <message>
        <source>未指定 TWAIN 扫描设备</source>
        <translation>No TWAIN scanner specified</translation>
    </message>
    <message>
        <source>上一轮 TWAIN 扫描仍在收尾，请稍候重试。</source>
        <translation>The previous TWAIN scan is still finishing. Please try again shortly.</translation>
    </message>
    <message>
        <source>扫描仪正在从强制取消中恢复，请等待约 %1 秒后重试。</source>
        <translation>The scanner is recovering from a forced cancellation. Please wait about %1 seconds and try again.</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程启动超时</source>
        <translation>The TWAIN scan process timed out while starting</translation>
    </message>
    <message>
        <source>扫描仪超过 %1 秒没有返回进度，已结束无响应的驱动进程。</source>
        <translation>The scanner reported no progress for more than %1 seconds; the unresponsive driver process was ended.</translation>
    </message>
    <message>
        <source>无法启动 TWAIN 扫描进程：%1</source>
        <translation>Could not start the TWAIN scan process: %1</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程返回无效数据：%1</source>
        <translation>The TWAIN scan process returned invalid data: %1</translation>
    </message>
    <message>
        <source>扫描驱动请求打开厂商窗口，已停止本次扫描。请更新扫描仪驱动。</source>
        <translation>The scanner driver asked to open its own window; this scan was stopped. Please update the scanner driver.</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程页数校验失败</source>
        <translation>The TWAIN scan process page count check failed</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程事件超过大小限制</source>
        <translation>The TWAIN scan process sent an event over the size limit</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>Scan canceled</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程异常退出（代码 %1）</source>
        <translation>The TWAIN scan process exited abnormally (code %1)</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程未返回完成状态</source>
        <translation>The TWAIN scan process did not report completion</translation>
    </message>
</context>
</TS>
